// The main window's keys over the sample library: a standard's keys from
// wherever the focus is (the page, the tree, an edit box), the reader's own
// keys for the tabs and the left panel.
#include "forms/MainCommandsFixture.h"

#include <QLineEdit>
#include <QSplitter>
#include <QStandardPaths>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

namespace
{

// Names the three places a case puts the focus before pressing its key: the tab's page view, the
// tree on the left panel's current page, or the tab's find edit box.
enum class Focus { Page, Tree, FindBox };

// Gives a readable label for a Focus. The loop puts it before the key sequence's text, so a
// failing case is reported as, for example, "tree Ctrl+End".
const char *focusName(Focus focus)
{
    switch (focus) {
    case Focus::Page:
        return "page";
    case Focus::Tree:
        return "tree";
    case Focus::FindBox:
        return "find box";
    }
    return "";
}

} // namespace

// Extends the MainCommands fixture with two helpers: one moves the focus to a chosen place, the
// other delivers a key there and lets the window's commands run.
class MainKeys : public MainCommands
{
protected:
    // Returns the widget that actually holds the focus once events are processed, not the widget
    // that was asked. The key then goes where Qt would send a real one.
    QWidget *focusOn(Focus focus, BookTab *tab)
    {
        switch (focus) {
        case Focus::Page:
            tab->pageView()->setFocus();
            break;
        case Focus::Tree:
            // The tree is taken as the first QTreeWidget under the left panel's current page. The
            // result is used without a null check, so that page must hold a tree.
            pageLeft()->currentWidget()->findChild<QTreeWidget *>()->setFocus();
            break;
        case Focus::FindBox:
            // The find panel is shown before its line edit is focused, because a hidden widget
            // cannot take the focus.
            tab->showFindPanel();
            tab->findChild<QLineEdit *>(QStringLiteral("findEdit"))->setFocus();
            break;
        }
        // Lets the focus change settle before focusWidget is read.
        QApplication::processEvents();
        return QApplication::focusWidget();
    }
    // Sends the key to the given widget, then processes events twice.
    void press(QWidget *focus, Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        pressKey(focus, key, modifiers);
        QApplication::processEvents(); // the commands run once the key is delivered
        // The second pass delivers whatever was posted while the first pass ran the command.
        QApplication::processEvents();
    }
};

// Each key from each place: a standard's keys act from the page and the
// tree; an edit box keeps the keys that move in it, the others reach the
// standard from there too.
TEST_F(MainKeys, AStandardsKeysActWhereverTheFocusIsButWhereAnEditBoxKeepsThem)
{
    // Opens the fixture's default standard with no arguments.
    BookTab *tab = openStandard();
    ASSERT_NE(tab, nullptr);
    const int last = tab->pageCount();
    // More than three pages keep the starting pages 2 and 3 apart from last. With four pages, for
    // example, Ctrl+End from page 2 must reach page 4.
    ASSERT_GT(last, 3);
    const auto ctrl = Qt::ControlModifier;
    const auto ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // Prepare puts the tab into a known state before the key is pressed, and done checks the
    // outcome afterwards.
    struct Case {
        Focus focus;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::function<void()> prepare;
        std::function<bool()> done;
    };
    // Each of these helpers returns a closure that captures the tab. page(n) and mode(m) build
    // checks, while onPage(n) and setMode(m) build preparations.
    const auto page = [tab](int n) { return [tab, n] { return tab->pageNumber() == n; }; };
    const auto onPage = [tab](int n) { return [tab, n] { tab->setPageNumber(n); }; };
    const auto mode = [tab](PageView::WorkMode m) {
        return [tab, m] { return tab->workMode() == m; };
    };
    const auto setMode = [tab](PageView::WorkMode m) { return [tab, m] { tab->setWorkMode(m); }; };
    // Holds the scale that the last whole-page fit produced. It is captured by reference, so each
    // zoom check compares against its own case's preparation.
    double fitted = 0;
    const auto wholePage = [tab, &fitted] {
        tab->fitWindow();
        fitted = tab->pageView()->zoomScale();
    };
    // True only when the zoom mode has become Custom and the scale has moved past the fitted value
    // in the requested direction.
    const auto zoomed = [tab, &fitted](bool larger) {
        return [tab, larger, &fitted] {
            const double now = tab->pageView()->zoomScale();
            return tab->zoomMode() == PageView::ZoomMode::Custom &&
                   (larger ? now > fitted : now < fitted);
        };
    };
    // Where a row expects the same page it prepared, such as the tree with PageDown or the find
    // box with Ctrl+End from page 2, the focused widget must keep the key. Ctrl+Shift+Plus and
    // Ctrl+Equal both zoom in.
    const Case cases[] = {
        {Focus::Page, Qt::Key_End, ctrl, onPage(2), page(last)},
        {Focus::Page, Qt::Key_Home, ctrl, onPage(3), page(1)},
        {Focus::Tree, Qt::Key_End, ctrl, onPage(2), page(last)},
        {Focus::Tree, Qt::Key_Home, ctrl, onPage(3), page(1)},
        {Focus::Page, Qt::Key_PageDown, Qt::NoModifier, onPage(2), page(3)},
        {Focus::Page, Qt::Key_Space, Qt::NoModifier, onPage(2), page(3)},
        {Focus::Page, Qt::Key_Space, Qt::ShiftModifier, onPage(3), page(2)},
        {Focus::Page, Qt::Key_End, Qt::NoModifier, onPage(2), page(last)},
        {Focus::Page, Qt::Key_Home, Qt::NoModifier, onPage(3), page(1)},
        {Focus::Tree, Qt::Key_PageDown, Qt::NoModifier, onPage(2), page(2)}, // the tree's own
        {Focus::Page, Qt::Key_T, ctrl, setMode(PageView::WorkMode::Drag),
         mode(PageView::WorkMode::Select)},
        {Focus::Tree, Qt::Key_H, ctrl, setMode(PageView::WorkMode::Select),
         mode(PageView::WorkMode::Drag)},
        {Focus::FindBox, Qt::Key_T, ctrl, setMode(PageView::WorkMode::Drag),
         mode(PageView::WorkMode::Select)},
        {Focus::FindBox, Qt::Key_End, ctrl, onPage(2), page(2)}, // the box's own
        {Focus::Page, Qt::Key_Plus, ctrlShift, wholePage, zoomed(true)},
        {Focus::Tree, Qt::Key_Equal, ctrl, wholePage, zoomed(true)},
        {Focus::Page, Qt::Key_Minus, ctrl, wholePage, zoomed(false)},
    };
    // All cases run in order on one tab. Each preparation resets the state its check reads, so an
    // earlier case cannot satisfy a later one.
    for (const Case &c : cases) {
        c.prepare();
        // The label joins the focus name with QKeySequence's text for the key and its modifiers.
        const std::string name = std::string(focusName(c.focus)) + " " +
                                 QKeySequence(c.key | c.modifiers).toString().toStdString();
        // The focus is set after prepare runs, so anything prepare does to the focus is overridden
        // before the key is pressed.
        press(focusOn(c.focus, tab), c.key, c.modifiers);
        EXPECT_TRUE(c.done()) << name;
    }

    // Ctrl+F from the tree: the find box takes the keys.
    press(focusOn(Focus::Tree, tab), Qt::Key_F, ctrl);
    // Ctrl+F must leave the focus in the tab's findEdit line edit.
    EXPECT_EQ(QApplication::focusWidget(), tab->findChild<QLineEdit *>(QStringLiteral("findEdit")));
    // Ctrl+G from the tree asks for the page.
    EXPECT_TRUE(onModal([&] { press(focusOn(Focus::Tree, tab), Qt::Key_G, ctrl); },
                        [](QWidget *modal) { modal->close(); }));
}

// With the start page current, a standard's keys pressed in the tree must not reach the tab that
// stays open behind it.
TEST_F(MainKeys, AStandardsKeysDoNothingOnTheStartPage)
{
    BookTab *tab = openStandard();
    ASSERT_NE(tab, nullptr);
    tab->setPageNumber(2);
    // Index 0 is the start page. The tab stays open at page 2 but is no longer shown.
    pageMain()->setCurrentIndex(0);
    QWidget *tree = focusOnTree();
    press(tree, Qt::Key_End, Qt::ControlModifier);
    press(tree, Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(tab->pageNumber(), 2);
    // The tab is still in Drag mode, so Ctrl+T, which switches an active tab to Select, did not
    // reach it.
    EXPECT_EQ(tab->workMode(), PageView::WorkMode::Drag);
    // onModal returning false means Ctrl+G opened no dialog.
    EXPECT_FALSE(onModal([&] { press(tree, Qt::Key_G, Qt::ControlModifier); },
                         [](QWidget *modal) { modal->close(); }));
}

// Tabs sit at index 0 (start page), 1 and 2. Ctrl+PageDown from 2 wraps to 0, Ctrl+PageUp from 0
// wraps to 2 and then goes to 1, and Ctrl+F4 closes tab 1, leaving the tab captioned "2" at index
// 1.
TEST_F(MainKeys, TabKeysSwitchAndClose)
{
    openStandard(1);
    openStandard(2, "GB59002-2020.pdf");
    ASSERT_EQ(pageMain()->currentIndex(), 2);
    // The key is sent to whatever widget holds the focus after the second standard has opened.
    QWidget *page = QApplication::focusWidget();
    ASSERT_NE(page, nullptr);
    press(page, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(pageMain()->currentIndex(), 0);
    press(focusOnTree(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(pageMain()->currentIndex(), 2);
    press(focusOnTree(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(pageMain()->currentIndex(), 1);
    press(focusOnTree(), Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(pageMain()->count(), 2);
    EXPECT_EQ(pageMain()->tabText(1), QStringLiteral("2"));
}

// F9 toggles the left panel, and the checked state of the menu's left panel item follows it.
TEST_F(MainKeys, F9HidesAndShowsTheLeftPanel)
{
    QWidget *panel = part<QWidget>("panelLeft");
    ASSERT_TRUE(panel->isVisible());
    press(focusOnTree(), Qt::Key_F9, Qt::NoModifier);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(action("mnuLeftPanel")->isChecked());
    // With the panel hidden, the page control must be wider than 1100 pixels.
    EXPECT_GT(pageMain()->width(), 1100); // the page gains the room
    // The tree that had the focus is now hidden, so focusWidget may be null; the window itself
    // receives the key in that case.
    press(QApplication::focusWidget() ? QApplication::focusWidget() : form.get(), Qt::Key_F9,
          Qt::NoModifier);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(action("mnuLeftPanel")->isChecked());
}

// The width the user dragged comes back in the next window, from the
// user's own settings, not from the installation.
TEST_F(MainKeys, TheLeftPanelsWidthIsRemembered)
{
    // QSplitter::setSizes does not emit splitterMoved, so the signal is emitted by hand, as a drag
    // would emit it.
    auto *splitter = part<QSplitter>("splitter");
    splitter->setSizes({400, 800});
    emit splitter->splitterMoved(400, 1);
    // The old window is freed before a new one is built over the same installation.
    form.reset();
    form = std::make_unique<MainWindow>();
    form->setInstallDir(install.path());
    form->resize(1200, 800);
    form->show();
    QApplication::processEvents();
    // The first pane, the left panel, comes back at the 400 pixels that were set.
    EXPECT_EQ(part<QSplitter>("splitter")->sizes().value(0), 400);
    // The settings file lies under the user's writable generic config location. The top level of
    // the installation holds no files.
    EXPECT_TRUE(userSettingsFile().startsWith(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)));
    EXPECT_TRUE(QDir(install.path()).entryList(QDir::Files).isEmpty());
}
