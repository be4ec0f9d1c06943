// Two editions compared clause by clause: matched by text, then by number,
// with renumbering, rewording, insertion and removal as real editions have.
#include "pdf/EditionCompare.h"
#include "pdf/LinesPage.h"

#include <gtest/gtest.h>

namespace
{

// The older edition, one printed line per entry: chapter and section headings, ten clauses
// numbered 1.0.1 to A.0.1, and an appendix heading.
const QStringList kOlder = {
    "1 总则",
    "1.0.1 为使混凝土结构构件的设计做到安全适用，制定本规范。",
    "1.0.2 本规范适用于房屋和一般构筑物中承重构件的设计。",
    "3 基本规定",
    "3.1 一般规定",
    "3.1.1 混凝土结构构件的设计应包括结构方案、构件布置和构造措施。",
    "3.1.2 构件的混凝土强度等级应按结构的环境类别确定。",
    "3.1.3 施工图中应注明结构的设计使用年限和环境类别。",
    "3.1.4 结构构件应进行承载能力极限状态计算。",
    "3.2 构造",
    "3.2.1 梁的纵向钢筋不宜少于两根。",
    "3.2.2 板的受力钢筋间距不宜大于二百毫米。",
    "3.2.3 柱的纵向钢筋净间距不应小于五十毫米，且不宜大于三百毫米。",
    "附录A 试验方法",
    "A.0.1 试件应在标准养护条件下养护二十八天后进行试验。",
};

// Compared with kOlder, this inserts 3.1.2 and moves the old 3.1.2–3.1.4 down to 3.1.3–3.1.5. It
// rewords the old 3.1.3, drops the old 3.2.1 so the next two move up, adds a new 3.2.3 and
// rewrites A.0.1, giving eleven clauses.
const QStringList kNewer = {
    "1 总则",
    "1.0.1 为使混凝土结构构件的设计做到安全适用，制定本规范。",
    // Rewrapped as another edition prints it: the words are the same.
    "1.0.2 本规范适用于房屋和一般构筑物中承重",
    "构件的设计。",
    "3 基本规定",
    "3.1 一般规定",
    "3.1.1 混凝土结构构件的设计应包括结构方案、构件布置和构造措施。",
    "3.1.2 结构设计应考虑施工阶段的荷载。",
    "3.1.3 构件的混凝土强度等级应按结构的环境类别确定。",
    "3.1.4 施工图中应注明结构的设计工作年限和环境类别。",
    "3.1.5 结构构件应进行承载能力极限状态计算。",
    "3.2 构造",
    "3.2.1 板的受力钢筋间距不宜大于二百毫米。",
    "3.2.2 柱的纵向钢筋净间距不应小于五十毫米，且不应大于三百毫米。",
    "3.2.3 墙的分布钢筋直径不宜小于八毫米。",
    "附录A 试验方法",
    "A.0.1 试验结果取三个试件强度的平均值。",
};

// Turns each compared clause into "status older newer", with "-" for a side the clause lacks. The
// status array relies on the change kinds being numbered same, changed, added, removed in that
// order.
QStringList rows(const EditionComparison &comparison)
{
    QStringList lines;
    for (const ComparedClause &clause : comparison.clauses) {
        const char *status[] = {"same", "changed", "added", "removed"};
        const QString older = clause.older ? clause.olderNumber() : QStringLiteral("-");
        const QString newer = clause.newer ? clause.newerNumber() : QStringLiteral("-");
        lines.append(QString::fromLatin1(status[int(clause.change)]) + QLatin1Char(' ') + older +
                     QLatin1Char(' ') + newer);
    }
    return lines;
}

TEST(EditionCompare, MatchesByTextThenByNumberThroughRenumbering)
{
    // Each edition is one page built from its lines, so 1.0.2's wrapped second line in kNewer
    // belongs to the same clause.
    const ClauseIndex older = ClauseIndex::build({linesPage(kOlder)});
    const ClauseIndex newer = ClauseIndex::build({linesPage(kNewer)});
    const EditionComparison comparison = compareEditions(older, newer);
    // Rows follow the newer edition's order, and a removed clause stands where it stood in the
    // older one. Equal text pairs clauses whatever their numbers, so old 3.1.2 is "same" as new
    // 3.1.3. A clause with no textual twin pairs with an unmatched clause, as old 3.1.3 does with
    // new 3.1.4 and A.0.1 with A.0.1, and is then "changed".
    EXPECT_EQ(rows(comparison), QStringList({
                                    "same 1.0.1 1.0.1", "same 1.0.2 1.0.2", "same 3.1.1 3.1.1",
                                    "added - 3.1.2",       // inserted ...
                                    "same 3.1.2 3.1.3",    // ... renumbering the rest
                                    "changed 3.1.3 3.1.4", // reworded and renumbered
                                    "same 3.1.4 3.1.5",
                                    "removed 3.2.1 -", // where it stood
                                    "same 3.2.2 3.2.1", "changed 3.2.3 3.2.2", "added - 3.2.3",
                                    "changed A.0.1 A.0.1", // rewritten where it stood
                                }));
    // The counts add up: 6 same + 3 changed + 1 removed = 10 older clauses, and 6 same + 3 changed
    // + 2 added = 11 newer ones.
    EXPECT_EQ(comparison.summary(), QStringLiteral("新增 2 条，删除 1 条，修改 3 条，未变 6 条"));
    // Row 4 is "same 3.1.2 3.1.3": the text is unchanged but the number moved, which is what
    // renumbered() reports.
    EXPECT_TRUE(comparison.clauses.at(4).renumbered());
    EXPECT_FALSE(comparison.clauses.at(0).renumbered());

    // The same edition twice: nothing changed.
    const EditionComparison itself = compareEditions(newer, newer);
    // All eleven newer clauses pair with themselves.
    EXPECT_EQ(itself.summary(), QStringLiteral("新增 0 条，删除 0 条，修改 0 条，未变 11 条"));
    // Cancelled: nothing.
    EXPECT_TRUE(compareEditions(older, newer, [] { return true; }).clauses.isEmpty());
}

// Printing's blanks and line breaks are no difference; a space between
// Latin words is part of the text.
TEST(EditionCompare, ComparesWordsWithoutThePrintingsBlanks)
{
    // Blanks and line breaks between Chinese characters, or between Chinese and a digit or a full
    // stop, vanish. A break between Latin words becomes one space, a space inside "0.6 kN" stays,
    // and the ends are trimmed, so an all-blank or empty text gives empty.
    const struct {
        const char *printed;
        const char *compared;
    } cases[] = {
        {"承重\n构件的 设计。", "承重构件的设计。"},
        {"耐候性试验 weathering\ntest\n模拟", "耐候性试验weathering test模拟"},
        {"不宜小于 0.6 kN 。", "不宜小于0.6 kN。"},
        {"  \n GB 59010  ", "GB 59010"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(compactedText(QString::fromUtf8(c.printed)), QString::fromUtf8(c.compared))
            << c.printed;
}

// Texts written back from the runs give both sides.
TEST(EditionCompare, CharacterDifferencesRebuildBothTexts)
{
    // The cases cover a replacement in the middle, a change plus an appended character, pure
    // insertion, pure deletion, identical texts, and changes at both ends.
    const struct {
        const char *older, *newer;
    } cases[] = {
        {"设计使用年限", "设计工作年限"},
        {"不宜大于三百毫米", "不应大于三百毫米。"},
        {"", "新增的条文"},
        {"删除的条文", ""},
        {"相同", "相同"},
        {"abcdef", "xbcdey"},
    };
    for (const auto &c : cases) {
        const QString older = QString::fromUtf8(c.older);
        const QString newer = QString::fromUtf8(c.newer);
        QString olderBack;
        QString newerBack;
        // Kept runs belong to both texts, Deleted only to the older and Inserted only to the
        // newer. Concatenating them per side must give back each input, and no run may be empty.
        for (const TextDifference &run : characterDifferences(older, newer)) {
            EXPECT_FALSE(run.text.isEmpty()) << c.older;
            if (run.kind != TextDifference::Inserted)
                olderBack += run.text;
            if (run.kind != TextDifference::Deleted)
                newerBack += run.text;
        }
        EXPECT_EQ(olderBack, older);
        EXPECT_EQ(newerBack, newer);
    }
    // For a replacement in the middle, the deleted run comes before the inserted one, between the
    // kept prefix and suffix.
    EXPECT_EQ(characterDifferences(QStringLiteral("设计使用年限"), QStringLiteral("设计工作年限")),
              (QList<TextDifference>{{TextDifference::Kept, "设计"},
                                     {TextDifference::Deleted, "使用"},
                                     {TextDifference::Inserted, "工作"},
                                     {TextDifference::Kept, "年限"}}));
}

} // namespace
