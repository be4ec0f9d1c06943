// The main window's commands over the sample library: the texts of the menu
// and both tool bars, every command with and without an open standard, the
// application-wide keys, help and About.
#include "catalogue/Catalogue.h"
#include "forms/MainCommandsFixture.h"
#include "forms/SplashWindow.h"
#include "support/MessageBoxRecorder.h"
#include "support/SampleLibrary.h"
#include "support/WaitFor.h"
#include "viewer/BookTab.h"
#include "viewer/ExpandPanel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace
{

// Lists a menu's entries in order, writing each separator as "-" so the expected lists show where
// the groups break.
QStringList menuTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

} // namespace

// Compares each menu's entries, the menu bar's titles, every tool button's text and tooltip, and
// the order of both tool bars against fixed expected strings.
TEST_F(MainCommands, MenuAndToolBarsCarryTheCommandTexts)
{
    EXPECT_EQ(menuTexts(part<QMenu>("mnuStandard")),
              (QStringList{"搜索(&S)", "打印(&P)", "关闭标签页", "-", "与旧版对照", "与新版对照",
                           "-", "打开标准库…", "退出(&X)"}));
    EXPECT_EQ(menuTexts(part<QMenu>("mnuEdit")),
              (QStringList{"拖拽模式", "文本选择模式", "-", "复制文本(&C)", "复制条文及出处(&L)",
                           "-", "查找(&F)", "查找下一个(&N)", "查找上一个(&V)", "-", "添加书签(&D)",
                           "导出书签(&E)…"}));
    EXPECT_EQ(menuTexts(part<QMenu>("mnuView")),
              (QStringList{"放大(&I)", "缩小(&O)", "-", "整页显示(&H)", "适合宽度(&W)", "-",
                           "第一页(&F)", "上一页(&P)", "下一页(&N)", "最后一页(&L)",
                           "转到指定页(&T)", "转到条文(&C)…", "-", "后退(&K)", "前进(&J)", "-",
                           "左侧面板(&B)", "-", "启动时恢复上次打开的标准(&R)"}));
    EXPECT_EQ(menuTexts(part<QMenu>("mnuHelpMenu")), (QStringList{"帮助(&H)", "-", "关于(&A)..."}));
    QStringList menus;
    for (const QAction *action : part<QMenuBar>("menuBar")->actions())
        menus << action->text();
    EXPECT_EQ(menus, (QStringList{"标准(&S)", "编辑(&E)", "查看(&V)", "帮助(&H)"}));

    // smallToolBar button, its text; toolbar button, its text; the hint of both.
    struct Buttons {
        // A null action with a null text marks a command that one bar lacks. Back, forward and
        // close-all appear only on the small bar, and About only on the large one.
        QAction *toolBar1;
        const char *toolBar1Text;
        QAction *toolbar;
        const char *toolbarText;
        const char *hint;
    };
    const Buttons buttons[] = {
        {action("toolSearch"), "检索", action("tbtnSearch"), "检索", "在标准库中进行检索(Ctrl+S)"},
        {action("toolPrint"), "打印", action("tbtnPrint"), "打印", "打印当前标准(Ctrl+P)"},
        {action("toolHand"), "拖拽", action("tbtnHand"), "拖拽", "进入鼠标拖拽模式(Ctrl+H)"},
        {action("toolSelect"), "选择", action("tbtnSelect"), "选择", "进入文本选择模式(Ctrl+T)"},
        {action("toolCopy"), "复制", action("tbtnCopy"), "复制", "复制选中的文本到剪贴板(Ctrl+C)"},
        {action("toolFind"), "查找", action("tbtnFind"), "查找", "在当前标准中查找(Ctrl+F)"},
        {action("toolZoomIn"), "放大", action("tbtnZoomIn"), "放大", "放大(Ctrl++)"},
        {action("toolZoomOut"), "缩小", action("tbtnZoomOut"), "缩小", "缩小(Ctrl+-)"},
        {action("toolFitWindow"), "整页显示", action("tbtnFitWindow"), "整页显示", "整页显示"},
        {action("toolFitWidth"), "适合宽度", action("tbtnFitWidth"), "适合宽度", "适合宽度"},
        {action("toolFirst"), "第一页", action("tbtnFirst"), "第一页", "跳转到第一页(Ctrl+Home)"},
        {action("toolPrev"), "上页", action("tbtnPrev"), "上页", "显示上一页(PageUp)"},
        {action("toolNext"), "下页", action("tbtnNext"), "下页", "显示下一页(PageDown)"},
        {action("toolLast"), "最后一页", action("tbtnLast"), "最后一页",
         "跳转到最后一页(Ctrl+End)"},
        {action("toolToPage"), "到指定页", action("tbtnToPage"), "到指定页",
         "跳转到指定页(Ctrl+G)"},
        {action("toolBack"), "后退", nullptr, nullptr, "回到跳转前的位置(Alt+Left)"},
        {action("toolForward"), "前进", nullptr, nullptr, "再次前往后退前的位置(Alt+Right)"},
        {action("toolCloseAll"), "关闭所有窗口", nullptr, nullptr, "关闭所有窗口"},
        {action("toolHelp"), "帮助", action("tbtnHelp"), "帮助", "帮助(F1)"},
        {nullptr, nullptr, action("tbtnAbout"), "关于", "关于本软件"},
    };
    // Each check is skipped for a null action, so a row may cover one bar or both. The hint is
    // streamed as the failure message, so a mismatch names its row.
    for (const Buttons &b : buttons) {
        const QString hint = QString::fromUtf8(b.hint);
        if (b.toolBar1) {
            EXPECT_EQ(b.toolBar1->text(), QString::fromUtf8(b.toolBar1Text)) << b.hint;
            EXPECT_EQ(b.toolBar1->toolTip(), hint);
        }
        if (b.toolbar) {
            EXPECT_EQ(b.toolbar->text(), QString::fromUtf8(b.toolbarText)) << b.hint;
            EXPECT_EQ(b.toolbar->toolTip(), hint);
        }
    }

    // The groups of both tool bars, separators as "|".
    auto layout = [](const QToolBar *bar) {
        // Joins the bar's action texts with spaces and writes a separator as "|". The small bar
        // has one item after 缩小 that the large bar lacks, plus a back/forward group and a
        // close-all group.
        QStringList items;
        for (const QAction *action : bar->actions())
            items << (action->isSeparator() ? QStringLiteral("|") : action->text());
        return items.join(QLatin1Char(' '));
    };
    EXPECT_EQ(
        layout(part<QToolBar>("smallToolBar")),
        QStringLiteral("检索 | 打印 | 拖拽 选择 复制 | 查找 放大 缩小 缩放比例 整页显示 适合宽度 | "
                       "第一页 上页 下页 最后一页 到指定页 | 后退 前进 | 关闭所有窗口 | 帮助"));
    EXPECT_EQ(layout(part<QToolBar>("toolbar")),
              QStringLiteral("检索 | 打印 | 拖拽 选择 复制 | 查找 放大 缩小 整页显示 适合宽度 | "
                             "第一页 上页 下页 最后一页 到指定页 | 帮助 关于"));
    // The large bar starts hidden. Drag mode and fit width are the checked defaults before any
    // standard is open.
    EXPECT_FALSE(part<QToolBar>("toolbar")->isVisible());
    EXPECT_TRUE(action("toolHand")->isChecked());
    EXPECT_TRUE(action("toolFitWidth")->isChecked());
}

// Every menu item with a key shows it; the modes and the fits show the
// one in force.
TEST_F(MainCommands, MenuItemsShowTheirKeysAndTheModesInForce)
{
    // Keys are compared as QKeySequence::toString writes them in its default portable form, e.g.
    // PgUp rather than PageUp. An empty string means the item has no shortcut, as for About.
    const struct {
        const char *item;
        const char *keys; // as the menu shows them
    } items[] = {
        {"mnuSearch", "Ctrl+S"},
        {"mnuPrint", "Ctrl+P"},
        {"mnuCloseTab", "Ctrl+W"},
        {"actionExit", "Ctrl+Q"},
        {"mnuHand", "Ctrl+H"},
        {"mnuSelect", "Ctrl+T"},
        {"mnuCopy", "Ctrl+C"},
        {"mnuFind", "Ctrl+F"},
        {"mnuZoomIn", "Ctrl++"},
        {"mnuZoomOut", "Ctrl+-"},
        {"mnuFitWindow", "Ctrl+0"},
        {"mnuFitWidth", "Ctrl+2"},
        {"mnuFirst", "Ctrl+Home"},
        {"mnuPrev", "PgUp"},
        {"mnuNext", "PgDown"},
        {"mnuLast", "Ctrl+End"},
        {"mnuToPage", "Ctrl+G"},
        {"mnuLeftPanel", "F9"},
        {"mnuHelp", "F1"},
        {"mnuAbout", ""},
        {"mnuBack", "Alt+Left"},
        {"mnuForward", "Alt+Right"},
        {"mnuCopyClause", "Ctrl+Shift+C"},
        {"mnuFindNext", "F3"},
        {"mnuFindPrevious", "Shift+F3"},
        {"mnuGoToClause", "Ctrl+L"},
    };
    for (const auto &item : items)
        EXPECT_EQ(action(item.item)->shortcut().toString(), QString::fromUtf8(item.keys))
            << item.item;

    // These four are checkable. The triggers below show that each pair is exclusive: checking one
    // mode or fit unchecks its partner.
    for (const char *item : {"mnuHand", "mnuSelect", "mnuFitWindow", "mnuFitWidth"})
        EXPECT_TRUE(action(item)->isCheckable()) << item;
    // A standard is opened first because these commands are disabled without one. The small-bar
    // trigger is read back through the menu item, so both surfaces must share the check state.
    BookTab *tab = openStandard();
    ASSERT_NE(tab, nullptr);
    action("toolSelect")->trigger();
    EXPECT_TRUE(action("mnuSelect")->isChecked());
    EXPECT_FALSE(action("mnuHand")->isChecked());
    action("mnuFitWindow")->trigger();
    EXPECT_TRUE(action("mnuFitWindow")->isChecked());
    EXPECT_FALSE(action("mnuFitWidth")->isChecked());
}

TEST_F(MainCommands, DocumentCommandsWithoutAStandardAreDisabledButFindSaysSo)
{
    // Close-all is the single command here expected to stay enabled while only the start page is
    // shown; each other command acts on a document.
    QAction *const commands[] = {
        action("mnuPrint"),  action("mnuHand"),     action("mnuSelect"),    action("mnuCopy"),
        action("mnuZoomIn"), action("mnuZoomOut"),  action("mnuFitWindow"), action("mnuFitWidth"),
        action("mnuFirst"),  action("mnuPrev"),     action("mnuNext"),      action("mnuLast"),
        action("mnuToPage"), action("toolCloseAll")};
    // A known clipboard text lets the test prove afterwards that no Copy reached the clipboard.
    QApplication::clipboard()->setText(QStringLiteral("未动"));
    for (QAction *command : commands)
        EXPECT_EQ(command->isEnabled(), command == action("toolCloseAll"))
            << command->text().toStdString();
    for (const char *name :
         {"toolPrint", "tbtnZoomIn", "toolFitWidth", "tbtnToPage", "mnuCloseTab"})
        EXPECT_FALSE(action(name)->isEnabled()) << name;
    // Each trigger must open no modal and add no tab; a count of 1 is the start page alone.
    for (QAction *command : commands) {
        const bool modal =
            onModal([command] { command->trigger(); }, [](QWidget *modal) { modal->close(); });
        EXPECT_FALSE(modal) << command->text().toStdString();
        EXPECT_EQ(pageMain()->count(), 1) << command->text().toStdString();
    }
    // No box, an unchanged clipboard and unchanged checks together show the triggers had no
    // effect.
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("未动"));
    EXPECT_TRUE(action("toolHand")->isChecked());
    EXPECT_TRUE(action("toolFitWidth")->isChecked());

    // A standard shown enables them; the start page again disables them.
    openStandard();
    EXPECT_TRUE(action("mnuPrint")->isEnabled());
    EXPECT_TRUE(action("tbtnZoomIn")->isEnabled());
    // Index 0 is the start page. Switching to it while the standard's tab still exists must
    // disable the document commands again.
    pageMain()->setCurrentIndex(0);
    EXPECT_FALSE(action("mnuPrint")->isEnabled());
    EXPECT_FALSE(action("tbtnZoomIn")->isEnabled());

    // Find stays active without a standard and answers with an information box, once per trigger,
    // so two triggers give two identical texts and the start page stays current.
    action("toolFind")->trigger();
    action("mnuFind")->trigger();
    EXPECT_EQ(boxes.texts(), (QStringList{"请先打开规范！", "请先打开规范！"}));
    EXPECT_EQ(boxes.boxes().first().icon, QMessageBox::Information);
    EXPECT_EQ(pageMain()->currentIndex(), 0);
}

TEST_F(MainCommands, DocumentCommandsActOnTheActiveStandard)
{
    // More than three pages are needed so that last, previous, first and next each land on a
    // distinct page. With N pages the trace is N, N-1, 1, 2.
    BookTab *tab = openStandard();
    ASSERT_NE(tab, nullptr);
    ASSERT_GT(tab->pageCount(), 3);

    action("mnuLast")->trigger();
    EXPECT_EQ(tab->pageNumber(), tab->pageCount());
    action("toolPrev")->trigger();
    EXPECT_EQ(tab->pageNumber(), tab->pageCount() - 1);
    action("mnuFirst")->trigger();
    EXPECT_EQ(tab->pageNumber(), 1);
    action("tbtnNext")->trigger();
    EXPECT_EQ(tab->pageNumber(), 2);

    // The mode set through the menu must show on the small bar's buttons, and switching back
    // through the small bar must uncheck the select button.
    action("mnuSelect")->trigger();
    EXPECT_EQ(tab->workMode(), PageView::WorkMode::Select);
    EXPECT_TRUE(action("toolSelect")->isChecked());
    EXPECT_FALSE(action("toolHand")->isChecked());
    action("toolHand")->trigger();
    EXPECT_EQ(tab->workMode(), PageView::WorkMode::Drag);
    EXPECT_TRUE(action("toolHand")->isChecked());
    EXPECT_FALSE(action("toolSelect")->isChecked());

    // Whole page presses its button and releases fit width; a zoom of the
    // user's own releases both, whatever made it.
    action("toolFitWindow")->trigger();
    EXPECT_EQ(tab->zoomMode(), PageView::ZoomMode::WholePage);
    EXPECT_TRUE(action("toolFitWindow")->isChecked());
    EXPECT_FALSE(action("toolFitWidth")->isChecked());
    action("mnuZoomIn")->trigger();
    EXPECT_EQ(tab->zoomMode(), PageView::ZoomMode::Custom);
    EXPECT_FALSE(action("toolFitWindow")->isChecked());
    EXPECT_FALSE(action("toolFitWidth")->isChecked());
    action("toolFitWindow")->trigger();
    tab->pageView()->setZoomScale(2.0); // as Ctrl with the wheel does
    EXPECT_FALSE(action("toolFitWindow")->isChecked());
    EXPECT_FALSE(action("mnuFitWindow")->isChecked());
    // Zooming out from a custom zoom keeps it custom. Fit width then restores a fit mode and
    // checks only its own button.
    action("mnuZoomOut")->trigger();
    EXPECT_EQ(tab->zoomMode(), PageView::ZoomMode::Custom);
    action("mnuFitWidth")->trigger();
    EXPECT_EQ(tab->zoomMode(), PageView::ZoomMode::FitWidth);
    EXPECT_TRUE(action("toolFitWidth")->isChecked());
    EXPECT_FALSE(action("toolFitWindow")->isChecked());

    // With a standard open, Find shows the tab's find panel instead of a message box.
    action("mnuFind")->trigger();
    EXPECT_TRUE(boxes.texts().isEmpty());
    QWidget *findPanel = tab->findChild<QWidget *>(QStringLiteral("findPanel"));
    ASSERT_NE(findPanel, nullptr);
    EXPECT_TRUE(findPanel->isVisible());

    // Print and go-to-page ask in a modal dialog of their own.
    EXPECT_TRUE(
        onModal([this] { action("mnuPrint")->trigger(); }, [](QWidget *modal) { modal->close(); }));
    EXPECT_TRUE(onModal([this] { action("toolToPage")->trigger(); },
                        [](QWidget *modal) { modal->close(); }));
}

// The menu item, the small button and the large button of a command run the
// same command: a row of the command table that names another command's
// action shows here.
TEST_F(MainCommands, EachSurfaceOfACommandRunsThatCommand)
{
    BookTab *tab = openStandard();
    ASSERT_NE(tab, nullptr);
    ASSERT_GT(tab->pageCount(), 3);
    // One row per command. prepare puts the tab where ran() is false, so the assertion before the
    // trigger proves that the trigger, not the starting state, made ran() true.
    struct Case {
        const char *command; // its actions: mnu<command>, tool<command>, tbtn<command>
        std::function<void()> prepare;
        std::function<bool()> ran;
    };
    // Starting states are picked so the result must differ from the start. For example, Prev from
    // page 3 must reach 2, and ZoomIn starts from whole page so Custom can come only from the
    // zoom.
    const Case cases[] = {
        {"Last", [&] { tab->setPageNumber(1); },
         [&] { return tab->pageNumber() == tab->pageCount(); }},
        {"First", [&] { tab->setPageNumber(3); }, [&] { return tab->pageNumber() == 1; }},
        {"Next", [&] { tab->setPageNumber(1); }, [&] { return tab->pageNumber() == 2; }},
        {"Prev", [&] { tab->setPageNumber(3); }, [&] { return tab->pageNumber() == 2; }},
        {"Select", [&] { tab->setWorkMode(PageView::WorkMode::Drag); },
         [&] { return tab->workMode() == PageView::WorkMode::Select; }},
        {"Hand", [&] { tab->setWorkMode(PageView::WorkMode::Select); },
         [&] { return tab->workMode() == PageView::WorkMode::Drag; }},
        {"FitWindow", [&] { tab->fitWidth(); },
         [&] { return tab->zoomMode() == PageView::ZoomMode::WholePage; }},
        {"FitWidth", [&] { tab->fitWindow(); },
         [&] { return tab->zoomMode() == PageView::ZoomMode::FitWidth; }},
        {"ZoomIn", [&] { tab->fitWindow(); },
         [&] { return tab->zoomMode() == PageView::ZoomMode::Custom; }},
    };
    // Each command is tried through its three actions, named by a surface prefix plus the command,
    // e.g. tbtn + FitWidth gives tbtnFitWidth. prepare runs again before every surface, since the
    // previous one left ran() true.
    for (const Case &c : cases)
        for (const char *surface : {"mnu", "tool", "tbtn"}) {
            const std::string name = std::string(surface) + c.command;
            c.prepare();
            ASSERT_FALSE(c.ran()) << name;
            action(name.c_str())->trigger();
            EXPECT_TRUE(c.ran()) << name;
        }
}

TEST_F(MainCommands, CopyPutsTheSelectedTextOnTheClipboard)
{
    BookTab *tab = openStandard();
    ASSERT_NE(tab, nullptr);
    QApplication::clipboard()->setText(QStringLiteral("旧的"));
    action("tbtnCopy")->trigger(); // nothing selected: nothing copied
    // The expectation follows the selection. With none, the clipboard must still hold the text set
    // before; otherwise it must hold the selected text.
    EXPECT_EQ(QApplication::clipboard()->text(),
              tab->selectedText().isEmpty() ? QStringLiteral("旧的") : tab->selectedText());
}

TEST_F(MainCommands, CloseAllLeavesOnlyTheStartPage)
{
    // Close-all with only the start page open keeps it. After two standards make three tabs,
    // close-all removes both and leaves the start page at index 0.
    action("toolCloseAll")->trigger();
    EXPECT_EQ(pageMain()->count(), 1);
    openStandard(1);
    openStandard(2, "GB59002-2020.pdf");
    ASSERT_EQ(pageMain()->count(), 3);
    action("toolCloseAll")->trigger();
    EXPECT_EQ(pageMain()->count(), 1);
    EXPECT_EQ(pageMain()->tabText(0), QStringLiteral("起始页"));
}

TEST_F(MainCommands, ExitClosesTheWindow)
{
    action("actionExit")->trigger();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(MainCommands, CtrlSOpensOneSearchDialogAndCtrlSInsideItDoesNothing)
{
    // The key is pressed on an ordinary focused control rather than by triggering the action, so
    // the shortcut's own path is what gets tested.
    QWidget *focus = focusOnTree();
    int dialogs = 0;
    // QPointer turns null when its dialog is destroyed, which lets the test check, after the modal
    // returns, that closing it deleted the dialog.
    QPointer<WindowBase> shown;
    const bool opened =
        onModal([&] { pressKey(focus, Qt::Key_S, Qt::ControlModifier, QStringLiteral("\x13")); },
                [&](QWidget *modal) {
                    shown = qobject_cast<WindowBase *>(modal);
                    // Counted while the dialog is up. It must be the one SearchDialog child, and
                    // the same object form->searchDialog() reports.
                    dialogs = int(form->findChildren<SearchDialog *>().size());
                    ASSERT_EQ(form->searchDialog(), shown.data());
                    auto *dialog = static_cast<SearchDialog *>(modal);
                    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("信息检索"));
                    // Ctrl+S again, inside the dialog: no second dialog.
                    pressKey(dialogPart<QLineEdit>(dialog, "txt_and"), Qt::Key_S,
                             Qt::ControlModifier, QStringLiteral("\x13"));
                    // Pending events from the second key press are handled before recounting, so a
                    // second dialog would already exist here.
                    QCoreApplication::processEvents();
                    dialogs = int(form->findChildren<SearchDialog *>().size());
                    // Cancel closes the modal so onModal can return. Afterwards searchDialog()
                    // must be null, and no SearchDialog child may remain once pending events are
                    // processed.
                    dialogPart<QPushButton>(dialog, "btn_cancel")->click();
                });
    EXPECT_TRUE(opened);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(shown.isNull()); // destroyed when it closed
    EXPECT_EQ(form->searchDialog(), nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(form->findChildren<SearchDialog *>().isEmpty());

    // The search command again makes a fresh dialog.
    bool freshAndEmpty = false;
    EXPECT_TRUE(onModal([this] { action("toolSearch")->trigger(); },
                        [&](QWidget *modal) {
                            auto *dialog = static_cast<SearchDialog *>(modal);
                            // A fresh dialog has an empty first term and the full-text group
                            // checked. Escape then closes it, as Cancel did before.
                            freshAndEmpty =
                                dialogPart<QLineEdit>(dialog, "txt_and")->text().isEmpty() &&
                                dialogPart<QGroupBox>(dialog, "grp_fulltext")->isChecked();
                            pressKey(dialogPart<QLineEdit>(dialog, "txt_and"), Qt::Key_Escape,
                                     Qt::NoModifier, QStringLiteral("\x1b"));
                        }));
    EXPECT_TRUE(freshAndEmpty);
}

TEST_F(MainCommands, HelpShowsThePresentHelpFileInItsOwnWindow)
{
    // installHelp is given the sample's help file before help is asked for, so the window can open
    // without an error box.
    installHelp(readFile(sampleDir + QStringLiteral("/pelk.chm")));
    action("mnuHelp")->trigger();
    HelpWindow *help = helpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->isWindow());
    EXPECT_TRUE(boxes.texts().isEmpty());

    // Asked again: the same window.
    action("toolHelp")->trigger();
    // The second request, through the small bar, must reuse the window, leaving one HelpWindow
    // child.
    EXPECT_EQ(form->findChildren<HelpWindow *>().size(), 1);
}

TEST_F(MainCommands, HelpFileMissingOrDamagedGivesTheError)
{
    action("tbtnHelp")->trigger(); // no pelk.chm in the installation
    // Bytes that do not make a valid help file must fail like the missing file. Together the two
    // failures give two identical critical boxes and no help window.
    installHelp(QByteArray("ITSF but not really").repeated(50));
    action("mnuHelp")->trigger();
    EXPECT_EQ(boxes.texts(), (QStringList{"不能打开帮助文件！", "不能打开帮助文件！"}));
    EXPECT_EQ(boxes.boxes().first().icon, QMessageBox::Critical);
    EXPECT_EQ(helpWindow(), nullptr);
}

TEST_F(MainCommands, CtrlF1OpensHelpAndNoSearchDialog)
{
    installHelp(readFile(sampleDir + QStringLiteral("/pelk.chm")));
    QWidget *focus = focusOnTree();
    // Ctrl+F1 must open help without any modal. The window appears outside onModal, so the test
    // waits up to 2000 ms for it.
    const bool modal = onModal([&] { pressKey(focus, Qt::Key_F1, Qt::ControlModifier); },
                               [](QWidget *modal) { modal->close(); });
    EXPECT_FALSE(modal);
    waitFor([this] { return helpWindow() != nullptr; }, 2000);
    ASSERT_NE(helpWindow(), nullptr);
    EXPECT_EQ(form->searchDialog(), nullptr);
    // Closing the first window lets the next press show that F1 still opens help with Shift and
    // Alt held.
    helpWindow()->close();
    QApplication::processEvents();

    // With Shift and Alt as well.
    pressKey(focus, Qt::Key_F1, Qt::ShiftModifier | Qt::AltModifier);
    waitFor([this] { return helpWindow() != nullptr; }, 2000);
    EXPECT_NE(helpWindow(), nullptr);
}

TEST_F(MainCommands, TheKeysReachTheFocusedControlAfterwards)
{
    // The edit is a child of the left panel, so it lies inside the main window and can take the
    // focus for the key.
    auto *edit = new QLineEdit(part<QWidget>("panelLeft"));
    edit->show();
    edit->setFocus();
    int seen = 0;
    struct Counter : QObject {
        int *seen;
        // Counts the F1 presses that reach the edit and returns false, so each press goes on to
        // the edit as usual.
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::KeyPress &&
                static_cast<QKeyEvent *>(event)->key() == Qt::Key_F1)
                ++*seen;
            return false;
        }
    } counter;
    counter.seen = &seen;
    edit->installEventFilter(&counter);
    pressKey(edit, Qt::Key_F1, Qt::NoModifier); // help missing: the key, then an error box
    EXPECT_EQ(seen, 1);
    // The error box comes after the key has reached the edit, so the test waits for it only after
    // counting one delivery.
    waitFor([this] { return !boxes.texts().isEmpty(); }, 2000);
    EXPECT_EQ(boxes.texts(), QStringList{"不能打开帮助文件！"});
}

TEST_F(MainCommands, AboutShowsTheCataloguePictureUntilClicked)
{
    QSize shownSize;
    EXPECT_TRUE(onModal([this] { action("mnuAbout")->trigger(); },
                        [&](QWidget *modal) {
                            // The size is read while the modal is open and must equal the
                            // catalogue picture's size. After the close and pending events, no
                            // SplashWindow may remain among the top-level widgets.
                            shownSize = modal->size();
                            EXPECT_NE(dynamic_cast<SplashWindow *>(modal), nullptr);
                            modal->close();
                        }));
    EXPECT_EQ(shownSize, catalogue->loadPicture().size());
    QApplication::processEvents();
    for (QWidget *window : QApplication::topLevelWidgets())
        EXPECT_EQ(dynamic_cast<SplashWindow *>(window), nullptr); // freed once closed
}

TEST_F(MainCommands, HiddenToolBarButtonsShowTheirHintInTheCaption)
{
    // The hint is appended to the fixed caption after a spaced dash. restoreTitle brings back the
    // bare caption, and a null action also leaves it bare.
    form->showHintInTitle(action("tbtnZoomIn"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("PELK 工程建设标准库  —  放大(Ctrl++)"));
    form->restoreTitle();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("PELK 工程建设标准库"));
    form->showHintInTitle(nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("PELK 工程建设标准库"));
}

TEST_F(MainCommands, ReaderKeysCloseSwitchAndQuit)
{
    // Tabs 0 (start page), 1 and 2 exist, with 2 current. Ctrl+Tab wraps from 2 to 0, and
    // Ctrl+Shift+Backtab wraps from 0 back to 2 and then steps to 1.
    openStandard(1);
    openStandard(2, "GB59002-2020.pdf");
    ASSERT_EQ(pageMain()->currentIndex(), 2);
    // Each key goes to the control with the focus, the viewer of the tab shown.
    auto press = [this](Qt::Key key, Qt::KeyboardModifiers modifiers, const QString &text = {}) {
        // Falls back to the form when no widget holds the focus. Events are processed before and
        // after the press, so focus changes and the key's effect settle before each check.
        pageMain()->currentWidget()->setFocus();
        QApplication::processEvents();
        QWidget *focus = QApplication::focusWidget();
        pressKey(focus ? focus : form.get(), key, modifiers, text);
        QApplication::processEvents();
    };

    press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(pageMain()->currentIndex(), 0);
    press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(pageMain()->currentIndex(), 2);
    press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(pageMain()->currentIndex(), 1);

    // Ctrl+W closes the current tab 1, leaving the tab titled 2 at index 1. A second press leaves
    // only the start page, and a third does not close it.
    press(Qt::Key_W, Qt::ControlModifier, QStringLiteral("\x17"));
    EXPECT_EQ(pageMain()->count(), 2);
    EXPECT_EQ(pageMain()->tabText(1), QStringLiteral("2"));
    press(Qt::Key_W, Qt::ControlModifier, QStringLiteral("\x17"));
    EXPECT_EQ(pageMain()->count(), 1);
    press(Qt::Key_W, Qt::ControlModifier, QStringLiteral("\x17")); // the start page stays
    EXPECT_EQ(pageMain()->count(), 1);

    press(Qt::Key_Q, Qt::ControlModifier, QStringLiteral("\x11"));
    EXPECT_FALSE(form->isVisible());
}
