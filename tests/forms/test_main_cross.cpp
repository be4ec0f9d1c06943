// The window across the standards of the sample library: a cited standard
// opens in a tab of its own, as a jump that back returns from; the
// information page lists what a standard cites and who cites it; the
// comparison commands follow the shown standard's editions and open a
// comparison of the two.
#include "MainCommandsFixture.h"

#include "catalogue/Catalogue.h"
#include "viewer/CitationsPage.h"
#include "viewer/CompareTab.h"

#include <QCheckBox>
#include <QScrollBar>
#include <QTextBrowser>

namespace
{

class MainCross : public MainCommands
{
protected:
    void SetUp() override
    {
        MainCommands::SetUp();
        // The documents of the catalogue's records are found in the sample.
        form->setInstallDir(sampleDir);
    }

    BookTab *openNumbered(qint32 id, const char *file, int page = 1)
    {
        form->openBook(nullptr, BookProvider(catalogue->connection()).bookRecord(id),
                       sampleDocument(file), page);
        waitForDocuments();
        return form->activeBookTab();
    }
};

TEST_F(MainCross, TheInformationPageListsTheCitedAndTheCitingStandards)
{
    BookTab *tab = openNumbered(8, "JGJ982-2020.pdf"); // JGJ 982-2020
    ASSERT_NE(tab, nullptr);
    tab->findChild<QTabWidget *>(QStringLiteral("pages"))->setCurrentIndex(1);
    CitationsPage *page = tab->citationsPage();
    ASSERT_TRUE(waitFor(
        [page] { return page->citedListed() && page->plainText().contains(QStringLiteral("共 ")); },
        20000))
        << page->plainText().toStdString();
    const QStringList lines = page->plainText().split(QLatin1Char('\n'));
    for (const QString &line :
         {QStringLiteral("JGJ 983 → JGJ 983-2021 《建筑施工现场临时用电安全技术规程》 现行"),
          QStringLiteral("JGJ 983-2012 《施工现场临时用电安全技术规范》 "
                         "已被《建筑施工现场临时用电安全技术规程》JGJ 983-2021 替代"),
          QStringLiteral("JGJ 983-2021 《建筑施工现场临时用电安全技术规程》 第13页"),
          QStringLiteral("JGJ 983-2012 《施工现场临时用电安全技术规范》 第13页"),
          QStringLiteral("共 2 项")})
        EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\n"
                                          << page->plainText().toStdString();
}

TEST_F(MainCross, ACitedStandardOpensAsAJumpThatBackReturnsFrom)
{
    BookTab *citing = openNumbered(8, "JGJ982-2020.pdf", 12);
    ASSERT_NE(citing, nullptr);
    const int page = citing->pageNumber();
    emit citing->citedStandardRequested(13); // JGJ 983-2012
    waitForDocuments();
    BookTab *cited = form->activeBookTab();
    ASSERT_NE(cited, nullptr);
    ASSERT_EQ(cited->bookData()->ID, 13);
    ASSERT_TRUE(form->jumps().canGoBack());
    form->goBack();
    EXPECT_EQ(form->activeBookTab(), citing);
    EXPECT_EQ(citing->pageNumber(), page);
    // Asked again, its tab is shown, not a second one.
    const int tabs = pageMain()->count();
    emit citing->citedStandardRequested(13);
    EXPECT_EQ(form->activeBookTab(), cited);
    EXPECT_EQ(pageMain()->count(), tabs);
}

TEST_F(MainCross, TheComparisonCommandsFollowTheEditionsShown)
{
    BookTab *older = openNumbered(13, "JGJ983-2012.pdf");
    ASSERT_NE(older, nullptr);
    EXPECT_FALSE(action("mnuCompareOlder")->isEnabled());
    ASSERT_TRUE(action("mnuCompareNewer")->isEnabled());
    action("mnuCompareNewer")->trigger();
    auto *compare = qobject_cast<CompareTab *>(pageMain()->currentWidget());
    ASSERT_NE(compare, nullptr) << boxes.texts().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(waitFor([compare] { return !compare->isComparing(); }, 20000));
    EXPECT_EQ(compare->summaryText(),
              QStringLiteral("新增 2 条，删除 1 条，修改 2 条，未变 21 条"));
    EXPECT_EQ(compare->olderID(), 13);
    EXPECT_EQ(compare->newerID(), 9);
    // No standard is shown beside a comparison: nothing to compare.
    EXPECT_FALSE(action("mnuCompareNewer")->isEnabled());
    // Asked again from the standard, the comparison made already shows.
    const int tabs = pageMain()->count();
    emit older->compareRequested(older, false);
    EXPECT_EQ(pageMain()->currentWidget(), compare);
    EXPECT_EQ(pageMain()->count(), tabs);

    BookTab *unrelated = openNumbered(8, "JGJ982-2020.pdf");
    ASSERT_NE(unrelated, nullptr);
    EXPECT_FALSE(action("mnuCompareOlder")->isEnabled());
    EXPECT_FALSE(action("mnuCompareNewer")->isEnabled());
}

// A clause opened from a comparison is a jump: back returns to the
// comparison where its table stood, made again when its tab was closed,
// and back once more to the standard the comparison was asked from.
TEST_F(MainCross, BackReturnsToTheComparisonAClauseWasOpenedFrom)
{
    BookTab *older = openNumbered(13, "JGJ983-2012.pdf");
    ASSERT_NE(older, nullptr);
    action("mnuCompareNewer")->trigger();
    auto *compare = qobject_cast<CompareTab *>(pageMain()->currentWidget());
    ASSERT_NE(compare, nullptr) << boxes.texts().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(waitFor([compare] { return !compare->isComparing(); }, 20000));
    compare->changesOnlyBox()->setChecked(false); // a table long enough to scroll
    ASSERT_TRUE(waitFor([compare] { return !compare->isAddingRows(); }));
    QScrollBar *bar = compare->table()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum() / 2);
    const int stood = bar->value();

    emit compare->clauseRequested(9, 4, 0); // JGJ 983-2021
    waitForDocuments();
    BookTab *newer = form->activeBookTab();
    ASSERT_NE(newer, nullptr);
    EXPECT_EQ(newer->bookData()->ID, 9);

    bar->setValue(0); // moved meanwhile
    form->goBack();
    EXPECT_EQ(pageMain()->currentWidget(), compare);
    EXPECT_EQ(bar->value(), stood);
    form->goForward();
    EXPECT_EQ(form->activeBookTab(), newer);

    // Closed meanwhile: back makes the comparison again.
    delete compare;
    form->goBack();
    compare = qobject_cast<CompareTab *>(pageMain()->currentWidget());
    ASSERT_NE(compare, nullptr);
    EXPECT_EQ(compare->olderID(), 13);
    EXPECT_EQ(compare->newerID(), 9);
    // As it was left: every clause, not only the changes, at the same row.
    EXPECT_FALSE(compare->changesOnlyBox()->isChecked());
    ASSERT_TRUE(
        waitFor([compare] { return !compare->isComparing() && !compare->isAddingRows(); }, 20000));
    EXPECT_EQ(compare->table()->verticalScrollBar()->value(), stood);

    form->goBack();
    EXPECT_EQ(form->activeBookTab(), older);
    EXPECT_FALSE(form->jumps().canGoBack());
}

} // namespace
