// The mandatory clauses an announcement names, in the forms announcements
// take, and how the clause index marks them.
#include "pdf/ClauseIndex.h"
#include "pdf/LinesPage.h"
#include "pdf/MandatoryClauses.h"

#include <gtest/gtest.h>

namespace
{

// A QSet has no order, so the numbers are sorted before being compared with each case's list,
// which is written in ascending order.
QStringList sorted(const QSet<QString> &numbers)
{
    QStringList list(numbers.begin(), numbers.end());
    list.sort();
    return list;
}

TEST(MandatoryClauses, ReadsTheAnnouncementInItsForms)
{
    // name labels the failing case through SCOPED_TRACE. front is the text before the main body,
    // all says whether every clause is declared mandatory, and numbers lists the clauses expected,
    // already sorted.
    const struct {
        const char *name;
        const char *front;
        bool all;
        QStringList numbers;
    } cases[] = {
        {"the usual sentence",
         "现批准《混凝土结构设计规范》为国家标准，编号为GB 50010-2010，自2011年7月1日起实施。"
         "其中，第3.0.1、4.1.2（1）、5.1.3条（款）为强制性条文，必须严格执行。原规范同时废止。",
         false,
         {"3.0.1", "4.1.2", "5.1.3"}},
        {"items of a clause (款) make the clause mandatory",
         "其中，第4.1.2（1、2）、6.3.10（3）条（款）为强制性条文，必须严格执行。",
         false,
         {"4.1.2", "6.3.10"}},
        {"a list wrapped over lines, even inside a number",
         "其中，第1.0.3、3.1.1、3.1.\n5、4.2.1、4.2.\n3(2)、\n5.1."
         "1条（款）为强\n制性条文，必须严格执行。",
         false,
         {"1.0.3", "3.1.1", "3.1.5", "4.2.1", "4.2.3", "5.1.1"}},
        {"full-width digits, points and brackets",
         "其中，第３．０．１、４．１．２（１）条（款）为强制性条文，必须严格执行。",
         false,
         {"3.0.1", "4.1.2"}},
        {"each clause named on its own, items after the clause",
         "其中，第3.0.1条、第4.1.2条第1款和附录B第B.0.1条为强制性条文，必须严格执行。",
         false,
         {"3.0.1", "4.1.2", "B.0.1"}},
        {"a single clause", "其中，第12.10.21条为强制性条文，必须严格执行。", false, {"12.10.21"}},
        {"a mandatory standard: every clause",
         "本规范为强制性工程建设规范，全部条文必须严格执行。现行工程建设标准相关强制性条文同时废止"
         "。",
         true,
         {}},
        {"every clause, said the other way", "本规范全部条文均为强制性条文。", true, {}},
        {"the foreword's words on bold type name no clause",
         "本规范中以黑体字标志的条文为强制性条文，必须严格执行。",
         false,
         {}},
        {"no announcement",
         "本规范根据示例标准编制计划编写。本规范共17章和2个附录，主要技术内容是：总则、3.1.1。",
         false,
         {}},
        {"a table, a date and the standard's number are no clauses",
         "编号为GB 50010-2010，自2011.07.01起实施。其中，第4.1.3条及表4.1.3为强制性条文。",
         false,
         {"4.1.3"}},
        {"two announcements on the front",
         "其中，第3.0.1条为强制性条文，必须严格执行。另，第7.2.4条为强制性条文。",
         false,
         {"3.0.1", "7.2.4"}},
        {"numbers of another sentence do not count",
         "本规范修订了第3.2.1、3.2.2条。其中，第4.4.4条为强制性条文，必须严格执行。",
         false,
         {"4.4.4"}},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        const MandatoryClauses clauses = MandatoryClauses::read(QString::fromUtf8(test.front));
        EXPECT_EQ(clauses.all(), test.all);
        EXPECT_EQ(sorted(clauses.numbers()), test.numbers);
        // isEmpty() holds exactly when nothing is mandatory: not all clauses and no numbered one.
        EXPECT_EQ(clauses.isEmpty(), !test.all && test.numbers.isEmpty());
    }
}

TEST(MandatoryClauses, EveryClauseButNoOtherKindWhenAllAre)
{
    // When every clause is mandatory, contains() accepts any Clause-kind number, appendix clauses
    // included. It rejects sections, tables and appendices even when they share a clause's number.
    const MandatoryClauses all = MandatoryClauses::read(QStringLiteral("全部条文必须严格执行"));
    EXPECT_TRUE(all.contains({ClauseKind::Clause, "4.1.3"}));
    EXPECT_TRUE(all.contains({ClauseKind::Clause, "B.0.1"}));
    EXPECT_FALSE(all.contains({ClauseKind::Section, "4.1"}));
    EXPECT_FALSE(all.contains({ClauseKind::Table, "4.1.3"}));
    EXPECT_FALSE(all.contains({ClauseKind::Appendix, "B"}));
}

// The index reads the announcement from the pages before the main text
// only: the commentary's own "本条为强制性条文" and a clause that names
// another in the body mark nothing, and commentary items are never marked.
TEST(MandatoryClauses, TheIndexMarksTheClausesItsFrontNames)
{
    // The first page holds the announcement, wrapped across two lines, with 3.1.1（2） naming clause
    // 3.1.1 through an item. Body clause 3.1.2 and the commentary page after "条文说明" also call
    // clauses mandatory, and table 3.1.3 shares a named-looking number. None of these may be
    // marked.
    const QList<ClausePage> pages = {
        linesPage({"公告", "其中，第1.0.2、3.1.1（2）条（款）为强制性条", "文，必须严格执行。"}),
        linesPage({"1 总则", "1.0.1 为使设计安全可靠，制定本规范。", "1.0.2 设计应符合本规范。"}),
        linesPage({"3 基本规定", "3.1 一般规定", "3.1.1 设计应包括下列内容：",
                   "3.1.2 第3.1.3条为强制性条文。", "3.1.3 施工图中应注明设计使用年限。",
                   "表 3.1.3 使用年限"}),
        linesPage(
            {"条文说明", "3 基本规定", "3.1.1 本条为强制性条文。", "3.1.3 本条为强制性条文。"}),
    };
    const ClauseIndex index = ClauseIndex::build(pages);
    QStringList mandatory;
    // A commentary item would carry the "说明" suffix, so marking one would show up as a distinct
    // entry in the expected list.
    for (const ClauseItem &item : index.items())
        if (index.isMandatory(item))
            mandatory.append(item.id.number + (item.commentary ? "说明" : ""));
    EXPECT_EQ(mandatory, (QStringList{"1.0.2", "3.1.1"}));

    // Without the announcement page the same body and commentary pages mark nothing.
    const ClauseIndex none = ClauseIndex::build(pages.mid(1));
    EXPECT_TRUE(none.mandatoryClauses().isEmpty());
}

} // namespace
