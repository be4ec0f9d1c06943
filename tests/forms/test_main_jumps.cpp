// Back and forward in the main window: the jumps of a standard's tab are
// recorded, paging is not, back returns to the exact place (in another tab,
// or a tab opened again), and the commands are greyed when there is nowhere
// to go.
#include "forms/MainCommandsFixture.h"
#include "pdf/ClauseIndex.h"
#include "platform/Installation.h"
#include "support/WaitFor.h"
#include "tree/TreeTab.h"
#include "viewer/ClauseBox.h"

#include <QMouseEvent>

namespace
{

class MainJumps : public MainCommands
{
protected:
    BookTab *openIndexed(qint32 id, const char *file)
    {
        BookTab *tab = openStandard(id, file);
        EXPECT_NE(tab, nullptr);
        if (tab) {
            EXPECT_TRUE(waitFor([tab] { return tab->clauseBox()->hasIndex(); }));
        }
        return tab;
    }
    bool canGoBack() const { return action("toolBack")->isEnabled(); }
    bool canGoForward() const { return action("toolForward")->isEnabled(); }
    void altKey(BookTab *tab, Qt::Key key)
    {
        pressKey(tab->pageView(), key, Qt::AltModifier);
        QApplication::processEvents();
    }
};

TEST_F(MainJumps, BackAndForwardReturnToTheExactPlaces)
{
    EXPECT_FALSE(canGoBack());
    EXPECT_FALSE(canGoForward());
    EXPECT_FALSE(action("mnuBack")->isEnabled());
    BookTab *tab = openIndexed(1, "GB59001-2021.pdf");
    ASSERT_NE(tab, nullptr);

    // A place inside a page, as scrolling leaves it: no jump.
    tab->pageView()->showPagePoint(2, 100);
    tab->nextPage();
    EXPECT_FALSE(canGoBack());
    const ViewPlace start = tab->place();

    ASSERT_TRUE(tab->goToClause(QStringLiteral("4.1.3")));
    const ViewPlace clause = tab->place();
    ASSERT_NE(clause, start);
    EXPECT_TRUE(canGoBack());
    EXPECT_FALSE(canGoForward());

    altKey(tab, Qt::Key_Left);
    EXPECT_EQ(tab->place(), start);
    EXPECT_FALSE(canGoBack());
    EXPECT_TRUE(canGoForward());
    altKey(tab, Qt::Key_Right);
    EXPECT_EQ(tab->place(), clause);

    // Go to page and the last page are jumps; after going back, a new
    // jump drops the way forward.
    action("mnuLast")->trigger();
    action("toolBack")->trigger();
    EXPECT_EQ(tab->place(), clause);
    EXPECT_TRUE(canGoForward());
    action("mnuFirst")->trigger();
    EXPECT_FALSE(canGoForward());
    action("mnuBack")->trigger();
    EXPECT_EQ(tab->place(), clause);
    action("mnuBack")->trigger();
    EXPECT_EQ(tab->place(), start);
}

// The mouse's side buttons, anywhere in the window, go back and forward.
TEST_F(MainJumps, MouseSideButtonsGoBackAndForward)
{
    BookTab *tab = openIndexed(1, "GB59001-2021.pdf");
    ASSERT_NE(tab, nullptr);
    const ViewPlace start = tab->place();
    ASSERT_TRUE(tab->goToClause(QStringLiteral("附录A")));
    const ViewPlace appendix = tab->place();
    auto click = [&](Qt::MouseButton button) {
        QWidget *viewport = tab->pageView()->viewport();
        const QPointF at(20, 20);
        QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), button, button,
                          Qt::NoModifier);
        QApplication::sendEvent(viewport, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), button,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &release);
    };
    click(Qt::BackButton);
    EXPECT_EQ(tab->place(), start);
    click(Qt::ForwardButton);
    EXPECT_EQ(tab->place(), appendix);
}

// Back crosses tabs, and opens a standard whose tab was closed, at the place.
TEST_F(MainJumps, BackReturnsToAnotherTabAndReopensAClosedOne)
{
    setCurrentInstallation(sampleDir);
    // Records as the catalogue has them, so that the standard can open again.
    std::unique_ptr<BookRecord> first = BookProvider(treeCatalogue().connection()).bookRecord(1);
    std::unique_ptr<BookRecord> second = BookProvider(treeCatalogue().connection()).bookRecord(2);
    ASSERT_TRUE(first && second);
    const qint32 firstId = first->ID;
    const QString firstPath = documentPathOf(*first);
    const QString secondPath = documentPathOf(*second);
    form->openBook(nullptr, std::move(first), firstPath, 1);
    waitForDocuments();
    BookTab *tab = form->activeBookTab();
    ASSERT_NE(tab, nullptr);
    tab->pageView()->showPagePoint(3, 42);
    const ViewPlace left = tab->place();

    form->openBook(nullptr, std::move(second), secondPath, 1);
    waitForDocuments();
    BookTab *other = form->activeBookTab();
    ASSERT_NE(other, tab);
    EXPECT_TRUE(canGoBack());

    action("toolBack")->trigger();
    EXPECT_EQ(form->activeBookTab(), tab);
    EXPECT_EQ(tab->place(), left);
    action("toolForward")->trigger();
    EXPECT_EQ(form->activeBookTab(), other);

    delete tab;
    action("toolBack")->trigger();
    waitForDocuments();
    BookTab *reopened = form->activeBookTab();
    ASSERT_NE(reopened, nullptr);
    ASSERT_NE(reopened, other);
    EXPECT_EQ(reopened->bookData()->ID, firstId);
    EXPECT_EQ(reopened->place(), left);
}

} // namespace
