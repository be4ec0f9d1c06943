// The conditions, captions and keywords of the two catalogue searches.
#include "catalogue/SearchConditions.h"

#include <gtest/gtest.h>

namespace
{

// One word test per bound value; each word from the all box adds kAnd to a condition that is
// already open.
const QString kTerm = QStringLiteral("holds_word(a.Content, ?)");
const QString kAnd = QStringLiteral(" and ") + kTerm;

struct FullTextCase {
    const char *name;
    QString all;
    QString any;
    // keywords lists every word from both boxes, all-box words first, each one followed by a
    // space.
    bool found; // false: nothing to search for
    QString sql;
    QStringList values;
    QString caption;
    QString keywords;
};

// Makes test output show just the case name.
void PrintTo(const FullTextCase &item, std::ostream *out)
{
    *out << item.name;
}

class FullText : public ::testing::TestWithParam<FullTextCase>
{
};

TEST_P(FullText, BuildsConditionCaptionAndKeywords)
{
    const FullTextCase &item = GetParam();
    const auto search = buildFullTextSearch(item.all, item.any);
    ASSERT_EQ(search.has_value(), item.found);
    // When nothing was found, the other fields of the case are left empty and go unchecked.
    if (!search)
        return;
    EXPECT_EQ(search->condition.sql, item.sql);
    EXPECT_EQ(search->condition.values, item.values);
    EXPECT_EQ(search->caption, item.caption);
    EXPECT_EQ(search->keywords, item.keywords);
}

// U+3000, which separates words just as ASCII spaces, tabs and line breaks do.
const QString ideographicSpace(QChar(0x3000));

// All-box words join with AND, while any-box words go in one parenthesised OR group; values follow
// the same order. With one any-box word the group keeps its parentheses, as in "混凝土 AND (梁)",
// unless the all box is empty, as in "梁". A repeated word is kept twice, and wildcards and quotes
// pass through as typed because they are bound as values.
INSTANTIATE_TEST_SUITE_P(
    Cases, FullText,
    ::testing::Values(
        FullTextCase{"both_empty", "", "", false, {}, {}, {}, {}},
        FullTextCase{"only_spaces",
                     "  \t ",
                     ideographicSpace + " " + ideographicSpace,
                     false,
                     {},
                     {},
                     {},
                     {}},
        FullTextCase{"one_word", "混凝土", "", true, kAnd, {"混凝土"}, "混凝土", "混凝土 "},
        FullTextCase{"all_words_with_runs_of_spaces",
                     "\t 混凝土  " + ideographicSpace + ideographicSpace + "钢筋 \r\n",
                     "",
                     true,
                     kAnd + kAnd,
                     {"混凝土", "钢筋"},
                     "混凝土 AND 钢筋",
                     "混凝土 钢筋 "},
        FullTextCase{
            "word_twice", "梁 梁", "", true, kAnd + kAnd, {"梁", "梁"}, "梁 AND 梁", "梁 梁 "},
        FullTextCase{"only_any_words",
                     "",
                     "梁 柱 板",
                     true,
                     " and (" + kTerm + " or " + kTerm + " or " + kTerm + ")",
                     {"梁", "柱", "板"},
                     "梁 OR 柱 OR 板",
                     "梁 柱 板 "},
        FullTextCase{"both_boxes",
                     "混凝土 钢筋",
                     "梁 柱",
                     true,
                     kAnd + kAnd + " and (" + kTerm + " or " + kTerm + ")",
                     {"混凝土", "钢筋", "梁", "柱"},
                     "混凝土 AND 钢筋 AND (梁 OR 柱)",
                     "混凝土 钢筋 梁 柱 "},
        FullTextCase{"both_boxes_one_any_word",
                     "混凝土",
                     "梁",
                     true,
                     kAnd + " and (" + kTerm + ")",
                     {"混凝土", "梁"},
                     "混凝土 AND (梁)",
                     "混凝土 梁 "},
        FullTextCase{"all_box_only_ideographic_spaces",
                     ideographicSpace,
                     "梁",
                     true,
                     " and (" + kTerm + ")",
                     {"梁"},
                     "梁",
                     "梁 "},
        FullTextCase{"wildcards_and_quotes_as_typed",
                     "100% a_b",
                     "c:\\d '",
                     true,
                     kAnd + kAnd + " and (" + kTerm + " or " + kTerm + ")",
                     {"100%", "a_b", "c:\\d", "'"},
                     "100% AND a_b AND (c:\\d OR ')",
                     "100% a_b c:\\d ' "}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FieldConditionsTable, HasTheTwelveFieldsInSelectorOrder)
{
    const char *captions[] = {"规范名称",   "规范类别", "规范编号", "备案号",
                              "替代规范号", "批准部门", "主编部门", "批准日期",
                              "施行日期",   "主编单位", "参编单位", "主要起草人"};
    const char *columns[] = {"a.name",      "b.name",        "a.num",       "a.baknum",
                             "a.altnum",    "a.ApproveDept", "a.ChiefDept", "a.ApproveDate",
                             "a.StartDate", "a.ChiefUnit",   "a.PartUnit",  "a.Drafters"};
    // The size is checked first so that the loop below cannot index past either array.
    ASSERT_EQ(FieldConditions.size(), 12u);
    for (size_t i = 0; i < FieldConditions.size(); ++i) {
        EXPECT_STREQ(FieldConditions[i].caption, captions[i]);
        EXPECT_STREQ(FieldConditions[i].column, columns[i]);
    }
}

// Each row pairs an index into FieldConditions with the text typed for it.
struct CatalogueCase {
    const char *name;
    QList<FieldRow> rows;
    bool found;
    QString sql;
    QStringList values;
    QString caption;
};

void PrintTo(const CatalogueCase &item, std::ostream *out)
{
    *out << item.name;
}

class Catalogue : public ::testing::TestWithParam<CatalogueCase>
{
};

TEST_P(Catalogue, BuildsConditionAndCaption)
{
    const CatalogueCase &item = GetParam();
    const auto search = buildCatalogueSearch(item.rows);
    ASSERT_EQ(search.has_value(), item.found);
    if (!search)
        return;
    EXPECT_EQ(search->condition.sql, item.sql);
    EXPECT_EQ(search->condition.values, item.values);
    EXPECT_EQ(search->caption, item.caption);
}

QString like(const char *column)
{
    // A plain field condition: contains the value, with a backslash escaping wildcards.
    return QStringLiteral(" and ") + QLatin1String(column) + QStringLiteral(" like ? escape '\\'");
}

// A number field compares without the blanks of either side.
QString likeNumber(const char *column)
{
    // The column loses its ASCII spaces and its U+3000 spaces before matching, and the value is
    // stripped in the same way.
    return QStringLiteral(" and replace(replace(%1, ' ', ''), '\u3000', '') like ? escape '\\'")
        .arg(QLatin1String(column));
}

// Blank rows are skipped, and a case whose rows are all blank finds nothing. Values are trimmed
// and wrapped in %, and number fields (2, 3, 4) also lose their inner blanks, so " GB 50010 "
// becomes "%GB50010%". The caption keeps each trimmed value as typed. In the other fields % and _
// are escaped: "张_三%" gives "%张\_三\%%".
INSTANTIATE_TEST_SUITE_P(
    Cases, Catalogue,
    ::testing::Values(
        CatalogueCase{"no_values", {{0, ""}, {1, "  "}, {2, "\t"}}, false, {}, {}, {}},
        // Rows 1 and 3 filled, selectors untouched.
        CatalogueCase{"rows_one_and_three",
                      {{0, "混凝土"}, {1, ""}, {2, " GB 50010 "}, {3, ""}, {4, ""}, {5, ""}},
                      true,
                      like("a.name") + likeNumber("a.num"),
                      {"%混凝土%", "%GB50010%"},
                      "混凝土 AND GB 50010"},
        CatalogueCase{"numbers_without_blanks",
                      {{3, "J 1234 -2021"}, {4, "GB\u300050010"}},
                      true,
                      likeNumber("a.baknum") + likeNumber("a.altnum"),
                      {"%J1234-2021%", "%GB50010%"},
                      "J 1234 -2021 AND GB\u300050010"},
        CatalogueCase{"same_field_twice",
                      {{7, "2010"}, {7, "08"}},
                      true,
                      like("a.ApproveDate") + like("a.ApproveDate"),
                      {"%2010%", "%08%"},
                      "2010 AND 08"},
        CatalogueCase{"category_and_drafters",
                      {{1, "结构"}, {11, "张_三%"}},
                      true,
                      like("b.name") + like("a.Drafters"),
                      {"%结构%", "%张\\_三\\%%"},
                      "结构 AND 张_三%"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CatalogueRows, RefusesUnknownFieldsAndMoreThanSixRows)
{
    // Field 12 is one past the last of the twelve entries and -1 comes before the first; seven
    // rows are one more than allowed, even when every row is valid.
    EXPECT_THROW(buildCatalogueSearch({{12, "x"}}), std::invalid_argument);
    EXPECT_THROW(buildCatalogueSearch({{-1, "x"}}), std::invalid_argument);
    EXPECT_THROW(buildCatalogueSearch(QList<FieldRow>(7, FieldRow{0, "x"})), std::invalid_argument);
}

} // namespace
