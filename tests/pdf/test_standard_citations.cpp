// The numbers of other standards a page's text cites.
#include "pdf/StandardCitations.h"

#include <gtest/gtest.h>

namespace
{

struct Found {
    QString written; // the text the citation covers
    QString number;
    QString name;
    bool operator==(const Found &) const = default;
};

void PrintTo(const Found &found, std::ostream *out)
{
    *out << found.written.toStdString() << " | " << found.number.toStdString() << " | "
         << found.name.toStdString();
}

QList<Found> found(const QString &text, const QString &own = QString())
{
    QList<Found> list;
    for (const StandardCitation &citation : findStandardCitations(text, own))
        list.append({text.mid(citation.offset, citation.length), citation.number, citation.name});
    return list;
}

TEST(StandardCitations, RecognisesTheFormsCodesWrite)
{
    const struct {
        const char *text;
        QList<Found> citations;
    } cases[] = {
        {"应符合《建筑结构荷载规范》GB 50009的规定。",
         {{"GB 50009", "GB 50009", "建筑结构荷载规范"}}},
        {"按GB 50009-2012取用", {{"GB 50009-2012", "GB 50009-2012", ""}}},
        {"见《房屋建筑制图统一标准》（GB/T 50001-2017）",
         {{"GB/T 50001-2017", "GB/T 50001-2017", "房屋建筑制图统一标准"}}},
        {"JGJ 3-2010和CECS 28:2012，以及DB11/T 1234。",
         {{"JGJ 3-2010", "JGJ 3-2010", ""},
          {"CECS 28:2012", "CECS 28:2012", ""},
          {"DB11/T 1234", "DB11/T 1234", ""}}},
        {"尚应符合现行国家标准《混凝土结构设计规范》GB 50010的有关规定",
         {{"GB 50010", "GB 50010", "混凝土结构设计规范"}}},
        // Full-width letters, digits, slash, blank and dash.
        {"《名称》ＧＢ／Ｔ　５０００１—２０１７",
         {{"ＧＢ／Ｔ　５０００１—２０１７", "GB/T 50001-2017", "名称"}}},
        {"JGJ/T 77-2027与T/CECS 123-2020",
         {{"JGJ/T 77-2027", "JGJ/T 77-2027", ""}, {"T/CECS 123-2020", "T/CECS 123-2020", ""}}},
        {"GBJ 10-89", {{"GBJ 10-89", "GBJ 10-89", ""}}},
        // Grades, clause numbers and words are no citations.
        {"HRB400钢筋，C30混凝土，第4.1.3条，Q235B，GB", {}},
        {"ABGB 50009", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(found(QString::fromUtf8(c.text)), c.citations) << c.text;
}

// The stored page text keeps the printed line breaks: a number broken
// anywhere, even inside its code, is one citation that spans the break.
TEST(StandardCitations, ANumberBrokenAtALineEndIsOneCitation)
{
    const struct {
        const char *text;
        const char *written;
        const char *number;
    } cases[] = {
        {"应符合JG\nJ 3-2010的规定", "JG\nJ 3-2010", "JGJ 3-2010"},
        {"应符合G\nB 50009的规定", "G\nB 50009", "GB 50009"},
        {"应符合GB/\nT 50001-2017", "GB/\nT 50001-2017", "GB/T 50001-2017"},
        {"应符合GB\n50009-20\n12的规定", "GB\n50009-20\n12", "GB 50009-2012"},
        {"应符合GB 500\r\n09-2012", "GB 500\r\n09-2012", "GB 50009-2012"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(found(QString::fromUtf8(c.text)),
                  (QList<Found>{{QString::fromUtf8(c.written), QString::fromUtf8(c.number), ""}}))
            << c.text;

    // A list of cited standards: each number ends at its line's end.
    EXPECT_EQ(
        found(QStringLiteral("1 《甲》GB 59002\n2 《乙》GB/T 59011\n3.1.2 按JGJ 981\nGB 50009")),
        (QList<Found>{{"GB 59002", "GB 59002", "甲"},
                      {"GB/T 59011", "GB/T 59011", "乙"},
                      {"JGJ 981", "JGJ 981", ""},
                      {"GB 50009", "GB 50009", ""}}));

    const QString name = QStringLiteral("见《建筑结构\n荷载规范》\nGB 50009。");
    const QList<StandardCitation> citations = findStandardCitations(name);
    ASSERT_EQ(citations.size(), 1);
    EXPECT_EQ(citations.front().name, QStringLiteral("建筑结构荷载规范"));
    EXPECT_EQ(citations.front().nameOffset, 1);
    EXPECT_EQ(citations.front().standard(), QStringLiteral("GB50009"));
    EXPECT_FALSE(citations.front().hasYear());
    EXPECT_EQ(citationAt(citations, citations.front().offset + 2), &citations.front());
    EXPECT_EQ(citationAt(citations, 0), nullptr);
}

// The standard's own number on its cover and running heads, and the
// editions it replaces, cite no other standard.
TEST(StandardCitations, TheStandardsOwnNumberIsNoCitation)
{
    const QString page = QStringLiteral("GB 59001-2021 混凝土结构构件设计规范\n"
                                        "本规范替代GB 59001-2010。荷载按GB 50009-2012取用。");
    EXPECT_EQ(found(page, QStringLiteral("GB 59001-2021")),
              (QList<Found>{{"GB 50009-2012", "GB 50009-2012", ""}}));
    EXPECT_EQ(found(page, QStringLiteral("ＧＢ５９００１－２０２１")).size(), 1);
    EXPECT_EQ(found(page).size(), 3);
}

} // namespace
