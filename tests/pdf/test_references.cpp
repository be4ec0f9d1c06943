// The references of a page's text to the standard's own items, in every
// form a standard writes them, broken at a line end or not, and what a
// reference resolves to: an item the standard has, never one it lacks, a
// running head or the item's own caption.
#include "pdf/References.h"

#include <gtest/gtest.h>

namespace
{

bool isWideChar(QChar c)
{
    return c.unicode() >= 0x2E80;
}

// A page from printed lines: '|' breaks a paragraph's line (joined as the
// text layout joins them: nothing between Chinese characters, a blank
// between Latin ones), '\n' ends a paragraph.
ClausePage pageOf(const QString &printed)
{
    ClausePage page;
    page.lineStarts.append(0);
    for (const QChar c : printed) {
        if (c == QLatin1Char('|')) {
            if (!isWideChar(page.text.back()))
                page.text.append(QLatin1Char(' '));
            page.lineStarts.append(int(page.text.size()));
            continue;
        }
        page.text.append(c);
        if (c == QLatin1Char('\n'))
            page.lineStarts.append(int(page.text.size()));
    }
    page.lineTops = QList<float>(page.lineStarts.size(), 0);
    return page;
}

QString described(const ClausePage &page)
{
    QStringList found;
    for (const TextReference &reference : findReferences(page)) {
        found << QStringLiteral("%1=%2@%3")
                     .arg(reference.text, citationName(reference.item))
                     .arg(reference.offset);
        EXPECT_GT(reference.length, 0);
        EXPECT_EQ(page.text.mid(reference.offset, reference.length).remove(QLatin1Char(' ')),
                  QString(reference.text).remove(QLatin1Char(' ')));
    }
    return found.join(QStringLiteral(", "));
}

TEST(References, FormsOfReferences)
{
    const struct {
        const char *page;
        const char *found; // text=item@offset, in the order of the text
    } cases[] = {
        {"应符合第4.1.3条的规定。", "第4.1.3条=第4.1.3条@3"},
        {"应符合本标准第4.1.3条的规定。", "本标准第4.1.3条=第4.1.3条@3"},
        {"按本规范第5.2节执行，并见本规程第6章。", "本规范第5.2节=第5.2节@1, 本规程第6章=第6章@14"},
        {"应符合第4.1.3条第2款的要求。", "第4.1.3条第2款=第4.1.3条@3"},
        {"应符合4.1.3条的规定。", "4.1.3条=第4.1.3条@3"},
        {"按第B.0.2条计算。", "第B.0.2条=第B.0.2条@1"},
        {"可按表4.1.1取用，见图6.2.2。", "表4.1.1=表4.1.1@2, 图6.2.2=图6.2.2@12"},
        {"按表 4.1.3-2 采用。", "表 4.1.3-2=表4.1.3-2@1"},
        {"按式(5.2.1)计算，或按公式（5.2.2）计算。",
         "式(5.2.1)=式(5.2.1)@1, 公式（5.2.2）=式(5.2.2)@14"},
        {"试验方法见附录A。", "附录A=附录A@5"},
        {"应符合第４．１．３条的规定。", "第４．１．３条=第4.1.3条@3"},
        // Broken at a line's end.
        {"应符合本标准第4.1.3|条的规定。", "本标准第4.1.3条=第4.1.3条@3"},
        {"应符合本标准第4.1|.3条的规定。", "本标准第4.1.3条=第4.1.3条@3"},
        {"应按表4.1|.1的规定取用。", "表4.1.1=表4.1.1@2"},
        {"应按表|4.1.1的规定取用。", "表4.1.1=表4.1.1@2"},
        {"试验方法应符合附|录A的规定。", "附录A=附录A@7"},
        // Not references: captions and headings, numbers that go on, words
        // that disagree with the number, a bare count.
        {"表 4.1.3 混凝土强度设计值", ""},
        {"附录A 试验方法", ""},
        {"续表4.1.3", ""},
        {"第4.1.3章", ""},
        {"共3条。", ""},
        {"第3.0.1、4.1.2、5.1.3条为强制性条文", ""},
        {"第14.1.3.2.1条", ""},
        {"C30混凝土", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(described(pageOf(QString::fromUtf8(c.page))).toStdString(), std::string(c.found))
            << c.page;
}

// Pages of a small standard: a running head on every page that names an
// item, clauses, a table, a formula, an appendix.
QList<ClausePage> standardPages()
{
    const char *pages[] = {
        "混凝土规范 第1章\n1 总则\n1.0.1 为统一混凝土结构设计，制定本规范。\n"
        "1.0.2 结构设计应符合本规范第4.1.3条和第4.1.9条的规定，构造见附录B。\n· 1 ·",
        "混凝土规范 第1章\n4 材料\n4.1 混凝土\n4.1.1 强度应按表4.1.1采用。\n"
        "表 4.1.1 混凝土强度\n4.1.2 承载力按式(4.1.2)计算。\nN = fA (4.1.2)\n· 2 ·",
        "混凝土规范 第1章\n4.1.3 构件应符合第4.1节和表4.1.1的规定，并按公式（4.1.2）验算。\n"
        "附录A 试验方法\nA.0.1 试验应符合本规范第1.0.1条的规定。\n· 3 ·",
    };
    QList<ClausePage> list;
    for (const char *page : pages)
        list.append(pageOf(QString::fromUtf8(page)));
    return list;
}

TEST(References, ResolveToItemsTheStandardHas)
{
    const QList<ClausePage> pages = standardPages();
    const ClauseIndex index = ClauseIndex::build(pages);
    QStringList found;
    for (int page = 0; page < pages.size(); ++page)
        for (const ResolvedReference &resolved : resolveReferences(index, page, pages.at(page)))
            found << QStringLiteral("%1 %2→%3@%4")
                         .arg(page + 1)
                         .arg(resolved.reference.text, citationName(resolved.target.id))
                         .arg(resolved.target.page + 1);
    // 第4.1.9条 and 附录B are not in the standard; "第1章" stands in the
    // running head; the table's caption and the formula's number are the items.
    EXPECT_EQ(found, (QStringList{
                         "1 本规范第4.1.3条→第4.1.3条@3",
                         "2 表4.1.1→表4.1.1@2",
                         "2 式(4.1.2)→式(4.1.2)@2",
                         "3 第4.1节→第4.1节@2",
                         "3 表4.1.1→表4.1.1@2",
                         "3 公式（4.1.2）→式(4.1.2)@2",
                         "3 本规范第1.0.1条→第1.0.1条@1",
                     }));
}

} // namespace
