// Where a bookmarked clause stands in the edition that replaced its own: the
// same clause renumbered, reworded, or removed.
#include "marks/NewerEdition.h"
#include "pdf/LinesPage.h"

#include <gtest/gtest.h>

namespace
{

ClauseIndex indexOf(const QStringList &lines)
{
    return ClauseIndex::build({linesPage(lines)});
}

TEST(NewerEdition, SaysWhereTheClauseStandsAndWhetherItChanged)
{
    const ClauseIndex older = indexOf({
        "3 基本规定",
        "3.1 一般规定",
        "3.1.1 混凝土结构构件的设计应包括结构方案、构件布置和构造措施。",
        "3.1.2 构件的混凝土强度等级应按结构的环境类别确定。",
        "3.1.3 施工图中应注明结构的设计使用年限和环境类别。",
        "3.1.4 结构构件应进行承载能力极限状态计算。",
    });
    const ClauseIndex newer = indexOf({
        "3 基本规定",
        "3.1 一般规定",
        "3.1.1 混凝土结构构件的设计应包括结构方案、构件布置和构造措施。",
        "3.1.2 预制构件应验算吊装阶段的承载力，并采取临时支撑措施。",
        "3.1.3 构件的混凝土强度等级应按结构的环境类别确定。",
        "3.1.4 结构构件应进行承载能力极限状态计算和正常使用极限状态验算。",
    });
    const EditionComparison comparison = compareEditions(older, newer);

    const struct {
        const char *older;
        const char *text;
        const char *newerClause; // where opening the newer edition lands
    } cases[] = {
        {"3.1.1", "新版第3.1.1条，未变", "3.1.1"},
        {"3.1.2", "新版第3.1.3条，未变", "3.1.3"},   // renumbered by an insertion
        {"3.1.4", "新版第3.1.4条，已修改", "3.1.4"}, // reworded
        {"3.1.3", "新版已删除", "3.1.3"},            // where the removed one stood
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.older);
        const std::optional<NewerEditionPlace> place =
            newerEditionPlace(comparison, *parseClauseNumber(QString::fromUtf8(c.older)));
        ASSERT_TRUE(place);
        EXPECT_EQ(place->text, QString::fromUtf8(c.text));
        ASSERT_TRUE(place->clause);
        EXPECT_EQ(place->clause->number, QString::fromUtf8(c.newerClause));
        EXPECT_EQ(place->page, 1);
    }
    // A clause the older edition does not have, and a section, are not
    // followed.
    EXPECT_FALSE(newerEditionPlace(comparison, *parseClauseNumber(QStringLiteral("9.9.9"))));
    EXPECT_FALSE(newerEditionPlace(comparison, *parseClauseNumber(QStringLiteral("3.1"))));
}

} // namespace
