// The clause numbers a user types, and the index of where each item of a
// standard begins, on made-up pages that hold the traps of real ones:
// numbers that sentences name at the start of a wrapped line, the lists
// under a clause, the table of contents, the commentary.
#include "pdf/ClauseIndex.h"
#include "pdf/ClauseOrder.h"
#include "pdf/LinesPage.h"

#include <gtest/gtest.h>
#include <ostream>

void PrintTo(const ClauseNumber &number, std::ostream *os)
{
    *os << int(number.kind) << ':' << number.number.toStdString();
}

namespace
{

using Kind = ClauseKind;

TEST(ClauseNumber, ReadsWhatUsersType)
{
    const struct {
        const char *typed;
        std::optional<ClauseNumber> expected;
    } cases[] = {
        {"4.1.3", ClauseNumber{Kind::Clause, "4.1.3"}},
        {"4.1", ClauseNumber{Kind::Section, "4.1"}},
        {"4", ClauseNumber{Kind::Chapter, "4"}},
        {"第4.1.3条", ClauseNumber{Kind::Clause, "4.1.3"}},
        {"4.1.3条", ClauseNumber{Kind::Clause, "4.1.3"}},
        {"第4.1节", ClauseNumber{Kind::Section, "4.1"}},
        {"第4章", ClauseNumber{Kind::Chapter, "4"}},
        {"４．１．３", ClauseNumber{Kind::Clause, "4.1.3"}},
        {"4。1。3", ClauseNumber{Kind::Clause, "4.1.3"}},
        {" 4.1.3 ", ClauseNumber{Kind::Clause, "4.1.3"}},
        {"12.10.21", ClauseNumber{Kind::Clause, "12.10.21"}},
        {"附录B", ClauseNumber{Kind::Appendix, "B"}},
        {"附录 b", ClauseNumber{Kind::Appendix, "B"}},
        {"附录Ｂ", ClauseNumber{Kind::Appendix, "B"}},
        {"B.0.1", ClauseNumber{Kind::Clause, "B.0.1"}},
        {"b.0.1", ClauseNumber{Kind::Clause, "B.0.1"}},
        {"第B.0.1条", ClauseNumber{Kind::Clause, "B.0.1"}},
        {"表4.1.3", ClauseNumber{Kind::Table, "4.1.3"}},
        {"表 4.1.3", ClauseNumber{Kind::Table, "4.1.3"}},
        {"表4.1.3-2", ClauseNumber{Kind::Table, "4.1.3-2"}},
        {"表Ａ.0.1", ClauseNumber{Kind::Table, "A.0.1"}},
        {"图4.1.3", ClauseNumber{Kind::Figure, "4.1.3"}},
        {"", std::nullopt},
        {"第条", std::nullopt},
        {"4..3", std::nullopt},
        {"4.1.", std::nullopt},
        {".4", std::nullopt},
        {"4.1.3.2.1", std::nullopt},
        {"混凝土", std::nullopt},
        {"附录", std::nullopt},
        {"附录4", std::nullopt},
        {"表", std::nullopt},
        {"4,1,3", std::nullopt},
        {"C30", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseClauseNumber(QString::fromUtf8(c.typed)), c.expected) << c.typed;
}

TEST(ClauseNumber, CitesEachKindInItsOwnForm)
{
    const struct {
        ClauseNumber item;
        const char *citation;
    } cases[] = {
        {{Kind::Clause, "4.1.3"}, "第4.1.3条"},   {{Kind::Section, "4.1"}, "第4.1节"},
        {{Kind::Chapter, "4"}, "第4章"},          {{Kind::Appendix, "B"}, "附录B"},
        {{Kind::Clause, "B.0.1"}, "第B.0.1条"},   {{Kind::Table, "4.1.3"}, "表4.1.3"},
        {{Kind::Figure, "4.1.3-2"}, "图4.1.3-2"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(citationName(c.item), QString::fromUtf8(c.citation));
}

TEST(ClauseNumber, KnowsWhichItemComesNext)
{
    const struct {
        const char *previous;
        const char *next;
        bool expected;
    } cases[] = {
        {"4.1.3", "4.1.4", true},  {"4.1.3", "4.2", true},    {"4.1.3", "4.2.1", true},
        {"4.1.3", "5", true},      {"4", "4.1", true},        {"4", "4.0.1", true},
        {"4.0.3", "5", true},      {"17.5.3", "A", true},     {"A", "A.0.1", true},
        {"A.0.2", "B", true},      {"4.1.3", "4.1.5", false}, {"4.1.3", "4.1.3", false},
        {"4.1.3", "6.2.1", false}, {"4.1.3", "4.3", false},   {"4", "4.2", false},
        {"B", "A", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isNextClause(clauseSortKey(QString::fromUtf8(c.previous)),
                               clauseSortKey(QString::fromUtf8(c.next))),
                  c.expected)
            << c.previous << " → " << c.next;
}

QStringList numbersOf(const ClauseIndex &index, bool commentary = false)
{
    QStringList numbers;
    for (const ClauseItem &item : index.items()) {
        if (item.commentary != commentary)
            continue;
        const QString label = item.id.kind == Kind::Table      ? QStringLiteral("表")
                              : item.id.kind == Kind::Figure   ? QStringLiteral("图")
                              : item.id.kind == Kind::Appendix ? QStringLiteral("附录")
                                                               : QString();
        numbers.append(label + item.id.number);
    }
    return numbers;
}

// A short standard with every trap on its pages.
QList<ClausePage> sampleStandard()
{
    return {
        linesPage({"目次", "1 总则 1", "3 基本规定 2", "3.1 一般规定 2", "4 材料 3", "附录B 试验 5",
                   "条文说明 6", "· I ·"}),
        linesPage({"1 总则", "1.0.1 为使混凝土结构构件的设计安全可靠，制定本规范。",
                   "1.0.2 本规范适用于房屋和一般构筑物中承重构件的设计，材料应符合本规范第",
                   "|4.1.1条的规定。", "· 1 ·"}),
        linesPage({"3 基本规定", "3.1 一般规定", "3.1.1 混凝土结构构件的设计应包括下列内容：",
                   "1 确定结构方案和构件布置；", "2 计算作用及作用效应；",
                   "4 确定构造措施和耐久性措施。",
                   "3.1.2 构件的混凝土强度等级应按表4.1.1确定，钢筋应符合本规范",
                   "|4.2.1规定的要求。", "3.1.3 施工图中应注明结构的设计使用年限。", "· 2 ·"}),
        linesPage({"4 材料", "4.1 混凝土",
                   "4.1.1 混凝土强度设计值可按表 4.1.1 采用，其取值方法应与本规范",
                   "|3.1.1要求的设计内容相适应。", "表 4.1.1 混凝土强度设计值", "强度种类 C25 C30",
                   "4.1.2 预应力混凝土构件宜选用较高强度等级的混凝土，见", "|表4.1.1中的数值。",
                   "4.2 钢筋", "4.2.1 钢筋宜选用带肋钢筋，", "· 3 ·"}),
        linesPage({"|其锚固长度应按计算确定。", "4.2.2 预应力钢筋的品种应根据构件跨度选用。",
                   "图 4.2.2 钢筋的锚固", "· 4 ·"}),
        linesPage({"附录B 素混凝土构件", "B.0.1 素混凝土构件主要用于受压构件。",
                   "B.0.2 素混凝土墙的计算长度应按支承条件确定，并应符合本附录", "|B.0.1的规定。",
                   "本规范用词说明", "1 表示很严格，非这样做不可的：", "引用标准名录",
                   "1 《建筑地基基础技术规范》GB 59002", "· 5 ·"}),
        linesPage({"条文说明", "1 总则", "1.0.2 特种混凝土构件应按专门标准设计。", "4 材料",
                   "4.1.1 混凝土强度等级偏低时，构件的耐久性会受到影响。", "· 6 ·"}),
    };
}

TEST(ClauseIndex, FindsEveryBeginningAndNoReference)
{
    const ClauseIndex index = ClauseIndex::build(sampleStandard());
    EXPECT_EQ(numbersOf(index),
              QStringList({"1",     "1.0.1", "1.0.2",   "3",     "3.1",     "3.1.1", "3.1.2",
                           "3.1.3", "4",     "4.1",     "4.1.1", "表4.1.1", "4.1.2", "4.2",
                           "4.2.1", "4.2.2", "图4.2.2", "附录B", "B.0.1",   "B.0.2"}));
    EXPECT_EQ(numbersOf(index, true), QStringList({"1", "1.0.2", "4", "4.1.1"}));
}

TEST(ClauseIndex, PlacesEachItemAtItsLabel)
{
    const QList<ClausePage> pages = sampleStandard();
    const ClauseIndex index = ClauseIndex::build(pages);
    const struct {
        ClauseNumber number;
        bool commentary;
        int page;
        const char *label;
    } cases[] = {
        {{Kind::Clause, "4.1.1"}, false, 3, "4.1.1"},
        {{Kind::Clause, "4.1.1"}, true, 6, "4.1.1"},
        {{Kind::Chapter, "4"}, false, 3, "4"},
        {{Kind::Table, "4.1.1"}, false, 3, "表 4.1.1"},
        {{Kind::Appendix, "B"}, false, 5, "附录B"},
        {{Kind::Clause, "B.0.2"}, false, 5, "B.0.2"},
    };
    for (const auto &c : cases) {
        const std::optional<ClauseItem> item = index.find(c.number, c.commentary);
        ASSERT_TRUE(item) << c.label;
        EXPECT_EQ(item->page, c.page) << c.label;
        EXPECT_EQ(pages.at(item->page).text.mid(item->offset, item->length),
                  QString::fromUtf8(c.label));
    }
    EXPECT_FALSE(index.find({Kind::Clause, "4.1.9"}));
    EXPECT_FALSE(index.find({Kind::Clause, "4.2.1"}, true));
}

TEST(ClauseIndex, TellsWhichItemHoldsAPlace)
{
    const QList<ClausePage> pages = sampleStandard();
    const ClauseIndex index = ClauseIndex::build(pages);
    const int inClause = int(pages.at(2).text.indexOf(QStringLiteral("规定的要求")));
    EXPECT_EQ(index.itemAt(2, inClause)->id, (ClauseNumber{Kind::Clause, "3.1.2"}));
    // The top of a page goes on with the item the page before ended in.
    EXPECT_EQ(index.itemAt(4, 0)->id, (ClauseNumber{Kind::Clause, "4.2.1"}));
    const int inFigure = int(pages.at(4).text.indexOf(QStringLiteral("钢筋的锚固")));
    EXPECT_EQ(index.itemAt(4, inFigure)->id, (ClauseNumber{Kind::Figure, "4.2.2"}));
    EXPECT_EQ(index.itemAt(5, 0)->id, (ClauseNumber{Kind::Appendix, "B"}));
    EXPECT_FALSE(index.itemAt(0, 5)); // the contents come before any item

    const ClauseItem clause = *index.find({Kind::Clause, "4.1.2"});
    EXPECT_EQ(index.nextItem(clause)->id, (ClauseNumber{Kind::Section, "4.2"}));
    EXPECT_FALSE(index.nextItem(index.items().last()));
}

TEST(ClauseIndex, AnItemsTextRunsToTheNextItemAcrossPageBreaks)
{
    const ClauseIndex index = ClauseIndex::build(sampleStandard());
    const auto textOf = [&index](Kind kind, const char *number) {
        return index.itemText(*index.find({kind, QString::fromUtf8(number)}));
    };
    EXPECT_EQ(
        textOf(Kind::Clause, "3.1.1"),
        QStringLiteral("3.1.1 混凝土结构构件的设计应包括下列内容：\n1 确定结构方案和构件布置；\n"
                       "2 计算作用及作用效应；\n4 确定构造措施和耐久性措施。"));
    // The page number between is left out; the sentence goes on.
    EXPECT_EQ(textOf(Kind::Clause, "4.2.1"),
              QStringLiteral("4.2.1 钢筋宜选用带肋钢筋，其锚固长度应按计算确定。"));
    EXPECT_EQ(textOf(Kind::Table, "4.1.1"),
              QStringLiteral("表 4.1.1 混凝土强度设计值\n强度种类 C25 C30"));
    // The last item runs to the end of the document.
    EXPECT_EQ(index.itemText(index.items().last()),
              QStringLiteral("4.1.1 混凝土强度等级偏低时，构件的耐久性会受到影响。"));
}

// A short standard's page numbers past 9 have more digits than most of
// them: they are page numbers all the same, never a clause's last words.
TEST(ClauseIndex, PageNumbersOfMoreDigitsAreLeftOutToo)
{
    // Each clause's words differ (a line alike on most pages is a running
    // head), and each page ends with its number.
    const auto clauseText = [](int page) {
        return QStringLiteral("1.0.%1 材料%2应符合要求。").arg(page).arg(QChar(0x4E00 + 17 * page));
    };
    QList<ClausePage> pages;
    for (int page = 1; page <= 14; ++page)
        pages.append(linesPage({clauseText(page), QStringLiteral("· %1 ·").arg(page)}));
    const ClauseIndex index = ClauseIndex::build(pages);
    for (const int page : {9, 10, 14}) {
        const std::optional<ClauseItem> item =
            index.find({Kind::Clause, QStringLiteral("1.0.%1").arg(page)});
        ASSERT_TRUE(item) << page;
        EXPECT_EQ(index.itemText(*item), clauseText(page)) << page;
    }
}

// A page of printed lines 30 points apart, each of pieces standing at the
// columns 0, 100, 200 ... of the page, as MuPDF places a table's cells; an
// empty piece leaves its column blank.
ClausePage piecedPage(const QList<QStringList> &lines)
{
    ClausePage page;
    for (const QStringList &line : lines) {
        if (!page.text.isEmpty())
            page.text += QLatin1Char('\n');
        page.lineStarts.append(int(page.text.size()));
        const float top = float(page.lineStarts.size() * 30);
        page.lineTops.append(top);
        for (qsizetype column = 0; column < line.size(); ++column) {
            if (line.at(column).isEmpty())
                continue;
            if (page.lineStarts.last() != page.text.size())
                page.text += QLatin1Char(' ');
            const float left = float(column * 100);
            page.pieces.append({int(page.text.size()), left,
                                left + float(line.at(column).size() * 9), top, top + 9});
            page.text += line.at(column);
        }
    }
    return page;
}

// A table copied alone or with the clause before it: a row a line, its
// cells between tabs in their columns (a blank cell stays an empty field),
// its part on the next page ("续表") joined without the header again.
TEST(ClauseIndex, ATablesTextHasItsCellsBetweenTabsAndItsHeaderOnce)
{
    const QStringList header{"构件", "一级", "二级", "三级"};
    const ClauseIndex index = ClauseIndex::build({
        piecedPage({{"5.1.1 构件的截面尺寸不应小于表5.1.1的规定。"},
                    {"表 5.1.1 构件的最小尺寸（mm）"},
                    header,
                    {"框架梁", "250", "200", ""},
                    {"连梁", "", "180", "160"}}),
        piecedPage({{"续表 5.1.1"},
                    header,
                    {"剪力墙", "200", "180", "160"},
                    {"注：表中数值为示例。"},
                    {"5.1.2 其余构件按专门规定。"}}),
    });
    const auto table = index.find({Kind::Table, QStringLiteral("5.1.1")});
    const auto clause = index.find({Kind::Clause, QStringLiteral("5.1.1")});
    ASSERT_TRUE(table && clause);
    const QString rows = QStringLiteral("表 5.1.1 构件的最小尺寸（mm）\n"
                                        "构件\t一级\t二级\t三级\n"
                                        "框架梁\t250\t200\t\n"
                                        "连梁\t\t180\t160\n"
                                        "剪力墙\t200\t180\t160\n"
                                        "注：表中数值为示例。");
    EXPECT_EQ(index.itemText(*table), rows);
    EXPECT_EQ(index.spanText(*clause, *table),
              QStringLiteral("5.1.1 构件的截面尺寸不应小于表5.1.1的规定。\n") + rows);
    EXPECT_EQ(index.itemText(*index.find({Kind::Clause, QStringLiteral("5.1.2")})),
              QStringLiteral("5.1.2 其余构件按专门规定。"));
}

// The numbered text ends where the back matter (用词说明, 引用标准名录) or
// the commentary begins: the last appendix clause does not take them along,
// and no item holds a place there.
TEST(ClauseIndex, TheNumberedTextEndsAtTheBackMatter)
{
    const QList<ClausePage> pages = sampleStandard();
    const ClauseIndex index = ClauseIndex::build(pages);
    EXPECT_EQ(
        index.itemText(*index.find({Kind::Clause, "B.0.2"})),
        QStringLiteral("B.0.2 素混凝土墙的计算长度应按支承条件确定，并应符合本附录B.0.1的规定。"));
    const int inWording = int(pages.at(5).text.indexOf(QStringLiteral("很严格")));
    const int inCited = int(pages.at(5).text.indexOf(QStringLiteral("《建筑地基")));
    EXPECT_FALSE(index.itemAt(5, inWording));
    EXPECT_FALSE(index.itemAt(5, inCited));
    EXPECT_FALSE(index.itemAt(6, 0)) << "the commentary's title";
    const int inCommentary = int(pages.at(6).text.indexOf(QStringLiteral("耐久性")));
    EXPECT_EQ(index.itemAt(6, inCommentary)->id, (ClauseNumber{Kind::Clause, "4.1.1"}));
}

// The items of a selection: every item whose text it meets, the first one
// even when the selection starts inside it.
TEST(ClauseIndex, ListsTheItemsASpanMeets)
{
    const QList<ClausePage> pages = sampleStandard();
    const ClauseIndex index = ClauseIndex::build(pages);
    const auto numbers = [&](TextPlace from, TextPlace to) {
        QStringList found;
        for (const ClauseItem &item : index.itemsBetween(from, to))
            found.append(item.id.number);
        return found;
    };
    const int inFirst = int(pages.at(2).text.indexOf(QStringLiteral("作用效应")));
    const int inThird = int(pages.at(2).text.indexOf(QStringLiteral("使用年限")));
    EXPECT_EQ(numbers({2, inFirst}, {2, inThird}), QStringList({"3.1.1", "3.1.2", "3.1.3"}));
    EXPECT_EQ(numbers({2, inFirst}, {2, inFirst + 2}), QStringList({"3.1.1"}));
    // Across a page break, into the sentence the next page goes on with.
    EXPECT_EQ(numbers({3, int(pages.at(3).text.indexOf(QStringLiteral("4.2.1")))}, {4, 3}),
              QStringList({"4.2.1"}));
    EXPECT_EQ(
        index.spanText(*index.find({Kind::Clause, "3.1.2"}), *index.find({Kind::Clause, "3.1.3"})),
        QStringLiteral(
            "3.1.2 构件的混凝土强度等级应按表4.1.1确定，钢筋应符合本规范4.2.1规定的要求。\n"
            "3.1.3 施工图中应注明结构的设计使用年限。"));
}

TEST(ClauseIndex, AStandardWithoutNumbersHasNoItems)
{
    EXPECT_TRUE(ClauseIndex::build({}).isEmpty());
    EXPECT_TRUE(ClauseIndex::build({linesPage({"前言", "本标准共分5章，主要内容是总则、术语。",
                                               "2021年4月 发布", "· 1 ·"})})
                    .isEmpty());
}

TEST(ClauseIndex, ReadsThePrintedLinesFromWhereCharactersStand)
{
    // "4.1.1 混凝土应符合" on one printed line, "4.1.2条的规定。" on the
    // next; the page text joins them into one paragraph.
    PdfTextPage text;
    const QString first = QStringLiteral("4.1.1 混凝土应符合");
    const QString second = QStringLiteral("4.1.2条的规定。");
    const QString third = QStringLiteral("表 4.1.1 强度");
    text.text = first + second + QLatin1Char('\n') + third;
    for (int i = 0; i < first.size(); ++i)
        text.boxes.append(QRectF(50 + 10 * i, 100, 10, 12));
    for (int i = 0; i < second.size(); ++i)
        text.boxes.append(QRectF(50 + 10 * i, 120, 10, 12));
    text.boxes.append(QRectF());
    for (int i = 0; i < third.size(); ++i)
        text.boxes.append(third.at(i) == QLatin1Char(' ') ? QRectF()
                                                          : QRectF(80 + 10 * i, 140, 10, 12));

    const ClausePage lines = clausePageOf(text);
    const int secondStart = int(first.size());
    EXPECT_EQ(lines.lineStarts, (QList<int>{0, secondStart, secondStart + int(second.size()) + 1}));
    EXPECT_EQ(lines.lineTops, (QList<float>{100, 120, 140}));
}

// The search the run replaced: for each start, every earlier one tried in
// order, the first of the heaviest kept. Quadratic, and the answer.
QList<qsizetype> quadraticRun(const QList<QList<int>> &keys, const QList<int> &weights,
                              int nextBonus)
{
    const qsizetype count = keys.size();
    QList<int> best(count, 0);
    QList<qsizetype> before(count, -1);
    for (qsizetype j = 0; j < count; ++j) {
        int chain = 0;
        for (qsizetype i = 0; i < j; ++i) {
            if (!(keys.at(i) < keys.at(j)))
                continue;
            const int bonus = isNextClause(keys.at(i), keys.at(j)) ? nextBonus : 0;
            if (best.at(i) + bonus > chain) {
                chain = best.at(i) + bonus;
                before[j] = i;
            }
        }
        best[j] = chain + weights.at(j);
    }
    qsizetype last = -1;
    for (qsizetype j = 0; j < count; ++j)
        if (last < 0 || best.at(j) > best.at(last))
            last = j;
    QList<qsizetype> run;
    for (qsizetype j = last; j >= 0; j = before.at(j))
        run.prepend(j);
    return run;
}

// Random numberings drawn from few values, so that keys repeat, step on,
// go down into first subparts (4 → 4.0.1, 4.2 → 4.2.1) and reach the
// appendices (17 → A): the same run as the quadratic search, chain for
// chain, ties included.
TEST(ClauseIndex, TheRunIsTheOneTheQuadraticSearchFinds)
{
    const int letterA = clauseSortKey(QStringLiteral("A")).first();
    const int values[] = {0, 1, 1, 2, 3, 4, letterA, letterA + 1};
    quint32 seed = 20261213;
    const auto random = [&seed](quint32 below) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % below;
    };
    for (int trial = 0; trial < 400; ++trial) {
        QList<QList<int>> keys;
        QList<int> weights;
        const int count = 1 + int(random(120));
        for (int i = 0; i < count; ++i) {
            QList<int> key;
            for (quint32 depth = 1 + random(3); key.size() < qsizetype(depth);)
                key.append(values[random(std::size(values))]);
            keys.append(key);
            weights.append(1 + int(random(4)));
        }
        for (const int bonus : {0, 2}) {
            SCOPED_TRACE(testing::Message() << "trial " << trial << ", bonus " << bonus);
            ASSERT_EQ(heaviestIncreasingRun(keys, weights, bonus),
                      quadraticRun(keys, weights, bonus));
        }
    }
}

// A standard of a hundred thousand clause lines is indexed in a time that
// grows with its lines, and a closed tab's index stops being made: the
// question is asked while the lines are read and while their order is
// found, and the answer is an empty index.
TEST(ClauseIndex, ALongStandardIsIndexedAndCanBeCancelled)
{
    QList<ClausePage> pages;
    for (int page = 0; page < 2500; ++page) {
        ClausePage clauses;
        for (int line = 0; line < 40; ++line) {
            const int n = page * 40 + line;
            clauses.lineStarts.append(int(clauses.text.size()));
            clauses.text += QStringLiteral("%1.%2.%3 正文。\n")
                                .arg(1 + n / 3600)
                                .arg(1 + n / 90 % 40)
                                .arg(1 + n % 90);
        }
        clauses.lineTops = QList<float>(clauses.lineStarts.size(), 0);
        pages.append(clauses);
    }
    EXPECT_EQ(ClauseIndex::build(pages).items().size(), 100000);

    for (const int askedBeforeCancel : {1, 2500, 2510}) {
        SCOPED_TRACE(askedBeforeCancel);
        int asked = 0;
        const ClauseIndex cancelled = ClauseIndex::build(
            pages, [&asked, askedBeforeCancel] { return ++asked > askedBeforeCancel; });
        EXPECT_TRUE(cancelled.isEmpty());
        EXPECT_LE(asked, askedBeforeCancel + 2) << "the work ends once it is asked to";
    }
}

} // namespace
