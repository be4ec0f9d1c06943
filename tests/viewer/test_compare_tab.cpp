// The comparison tab of two editions: its summary line, the clauses with
// their status and numbers, the filter "只看变化", a click on a side that
// asks for that edition at the clause, and the export, in which the
// catalogue's names and the documents' words are text, never markup.
#include "BookTabFixture.h"

#include "viewer/CompareTab.h"

#include <QCheckBox>
#include <QFile>
#include <QTextBrowser>

namespace
{

// The old edition; the new one rewords 1.0.2, inserts 2.0.1 (which
// renumbers the rest of chapter 2), and drops the old 2.0.3. Names and
// words carry markup.
const QList<QStringList> kOlderPages{
    {"1 总则", "1.0.1 为统一施工现场临时用电的技术要求制定本规范。",
     "1.0.2 本规范适用于新建工程的临时用电。"},
    {"2 基本规定", "2.0.1 临时用电工程应编制用电组织设计。",
     "2.0.2 电工必须经过考核合格后持证上岗工作。", "2.0.3 配电箱<应>每月检查一次并作记录。"}};
const QList<QStringList> kNewerPages{
    {"1 总则", "1.0.1 为统一施工现场临时用电的技术要求制定本规范。",
     "1.0.2 本规程适用于新建、改建和扩建工程的临时用电。"},
    {"2 基本规定", "2.0.1 施工现场应设置专用的电源中性点直接接地系统。",
     "2.0.2 临时用电工程应编制用电组织设计。", "2.0.3 电工必须经过考核合格后持证上岗工作。"}};

class CompareTabTest : public BookTabTest
{
protected:
    void SetUp() override
    {
        BookTabTest::SetUp();
        compareEditions(kOlderPages, kNewerPages);
    }

    void compareEditions(const QList<QStringList> &olderPages, const QList<QStringList> &newerPages)
    {
        CompareEdition older{{}, storeDocument(makeTestPdf(olderPages), QStringLiteral("old"))};
        older.book.ID = 13;
        older.book.Num = QStringLiteral("JGJ 983-2012");
        older.book.Name = QStringLiteral("临时用电<script>alert(1)</script>规范");
        CompareEdition newer{{}, storeDocument(makeTestPdf(newerPages), QStringLiteral("new"))};
        newer.book.ID = 9;
        newer.book.Num = QStringLiteral("JGJ 983-2021");
        newer.book.Name = QStringLiteral("临时用电规程");
        compare = std::make_unique<CompareTab>(older, newer);
        compare->resize(900, 600);
        compare->show();
        ASSERT_TRUE(waitFor([this] { return !compare->isComparing(); }));
    }

    QString shownTable() const { return compare->table()->toPlainText(); }

    std::unique_ptr<CompareTab> compare;
};

TEST_F(CompareTabTest, TheSummaryLineAndTheClausesInTheNewOrder)
{
    EXPECT_EQ(compare->summaryText(), QStringLiteral("新增 1 条，删除 1 条，修改 1 条，未变 3 条"));
    struct Row {
        const char *status;
        const char *numbers;
    };
    const Row expected[] = {
        {"未变", "1.0.1"},         {"修改", "1.0.2"},         {"新增", "2.0.1"},
        {"未变", "2.0.1 → 2.0.2"}, {"未变", "2.0.2 → 2.0.3"}, {"删除", "2.0.3"},
    };
    const QList<ComparedRow> &rows = compare->editions().rows;
    ASSERT_EQ(rows.size(), std::size(expected));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(changeName(rows.at(i).clause.change), QString::fromUtf8(expected[i].status)) << i;
        EXPECT_EQ(clauseNumbers(rows.at(i).clause), QString::fromUtf8(expected[i].numbers)) << i;
    }
}

// An edition with no clause (a damaged file, a text that is no standard's)
// would count every clause of the other as added or removed: the tab says
// which edition it could not read instead.
TEST_F(CompareTabTest, AnEditionWithoutClausesIsNotComparedAndSaysWhich)
{
    const QList<QStringList> noClauses{{"前言", "本规程由某某研究院会同有关单位编制。"}};
    compareEditions(kOlderPages, noClauses);
    EXPECT_EQ(compare->summaryText(), QStringLiteral("无法比较：JGJ 983-2021 中读不出条文。"));
    EXPECT_TRUE(compare->editions().rows.isEmpty());
    EXPECT_TRUE(compare->table()->toPlainText().isEmpty());

    compareEditions(noClauses, noClauses);
    EXPECT_EQ(compare->summaryText(),
              QStringLiteral("无法比较：JGJ 983-2012、JGJ 983-2021 中读不出条文。"));
}

TEST_F(CompareTabTest, TheFilterShowsOnlyTheChangesUntilItIsTurnedOff)
{
    ASSERT_TRUE(compare->changesOnlyBox()->isChecked());
    EXPECT_TRUE(shownTable().contains(QStringLiteral("修改")));
    EXPECT_TRUE(shownTable().contains(QStringLiteral("新增")));
    EXPECT_TRUE(shownTable().contains(QStringLiteral("删除")));
    EXPECT_FALSE(shownTable().contains(QStringLiteral("未变")));
    compare->changesOnlyBox()->setChecked(false);
    EXPECT_EQ(shownTable().count(QStringLiteral("未变")), 3);
    EXPECT_TRUE(shownTable().contains(QStringLiteral("2.0.1 → 2.0.2")));

    // The differences are marked by more than colour.
    const QString html = compare->table()->toHtml();
    EXPECT_TRUE(html.contains(QStringLiteral("line-through"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("underline")));
}

// A long edition's rows come a few at a time, so that the window keeps
// answering; all of them in the end, in order.
TEST_F(CompareTabTest, ALongComparisonShowsEveryRowInTheEnd)
{
    QList<QStringList> olderPages, newerPages;
    for (int chapter = 1; chapter <= 3; ++chapter)
        for (int part = 0; part < 5; ++part) { // four clauses a page
            QStringList older;
            if (part == 0)
                older << QStringLiteral("%1 第%1章").arg(chapter);
            QStringList newer = older;
            for (int clause = part * 4 + 1; clause <= part * 4 + 4; ++clause) {
                const QString text =
                    QStringLiteral("%1.0.%2 第%1章第%2条应符合要求。").arg(chapter).arg(clause);
                older << text;
                newer << (clause == 20 ? text + QStringLiteral("另有规定。") : text);
            }
            olderPages << older;
            newerPages << newer;
        }
    compareEditions(olderPages, newerPages);
    EXPECT_EQ(compare->summaryText(),
              QStringLiteral("新增 0 条，删除 0 条，修改 3 条，未变 57 条"));
    compare->changesOnlyBox()->setChecked(false);
    ASSERT_TRUE(waitFor([this] { return !compare->isAddingRows(); }));
    const QString shown = shownTable();
    EXPECT_EQ(shown.count(QStringLiteral("未变")), 57);
    EXPECT_EQ(shown.count(QStringLiteral("修改")), 3);
    EXPECT_LT(shown.indexOf(QStringLiteral("1.0.20")), shown.indexOf(QStringLiteral("3.0.1")));
    // The filter again: the rows still to come of the whole list never join it.
    compare->changesOnlyBox()->setChecked(false);
    compare->changesOnlyBox()->setChecked(true);
    ASSERT_TRUE(waitFor([this] { return !compare->isAddingRows(); }));
    EXPECT_FALSE(shownTable().contains(QStringLiteral("未变")));
    EXPECT_EQ(shownTable().count(QStringLiteral("修改")), 3);
}

TEST_F(CompareTabTest, AClickOnASideAsksForThatEditionAtTheClause)
{
    QList<std::pair<qint32, int>> asked;
    QObject::connect(compare.get(), &CompareTab::clauseRequested,
                     [&asked](qint32 id, int page, double) {
                         asked.append({id, page});
                     });
    // Row 3 is 2.0.1 → 2.0.2: page 2 of both editions.
    emit compare->table()->anchorClicked(QUrl(QStringLiteral("older:3")));
    emit compare->table()->anchorClicked(QUrl(QStringLiteral("newer:0")));
    emit compare->table()->anchorClicked(QUrl(QStringLiteral("newer:99")));
    EXPECT_EQ(asked, (QList<std::pair<qint32, int>>{{13, 1}, {9, 0}}));
}

TEST_F(CompareTabTest, TheExportIsOneFileWhoseTextsAreNeverMarkup)
{
    const QString path = dir.filePath(QStringLiteral("对照.html"));
    ASSERT_TRUE(compare->exportTo(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(html.startsWith(QStringLiteral("<!DOCTYPE html>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    EXPECT_TRUE(html.contains(QStringLiteral("新增 1 条，删除 1 条，修改 1 条，未变 3 条")));
    EXPECT_FALSE(html.contains(QStringLiteral("<script")));
    EXPECT_TRUE(html.contains(QStringLiteral("临时用电&lt;script&gt;alert(1)&lt;/script&gt;规范")));
    EXPECT_TRUE(html.contains(QStringLiteral("配电箱&lt;应&gt;每月")));
    EXPECT_FALSE(html.contains(QStringLiteral("<应>")));
    // Nothing outside the file: no links, scripts, images or style sheets.
    for (const char *outside : {"href=", "src=", "<link", "url("})
        EXPECT_FALSE(html.contains(QLatin1String(outside))) << outside;
}

} // namespace
