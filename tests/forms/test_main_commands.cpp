// The main window's commands over the sample library: the texts of the menu
// and both tool bars, every command with and without an open standard, the
// application-wide keys, help, About, and the whole search flow from Ctrl+S
// to a page hit opened with its words marked.
#include "catalogue/Catalogue.h"
#include "forms/MainWindow.h"
#include "forms/MainWindowFixture.h"
#include "forms/HelpWindow.h"
#include "forms/SearchDialog.h"
#include "forms/SplashWindow.h"
#include "pageview/PageView.h"
#include "support/MessageBoxRecorder.h"
#include "support/SampleLibrary.h"
#include "support/TestSupport.h"
#include "support/WaitFor.h"
#include "tree/CatalogueSearchRunner.h"
#include "tree/TreeCatalogue.h"
#include "tree/TreeTab.h"
#include "viewer/ExpandPanel.h"
#include "viewer/BookTab.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace
{

QWidget *visibleModalWindow()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowModality() != Qt::NonModal)
            return window;
    }
    return nullptr;
}

// Runs `act` on the first modal window that shows up while `command` runs
// (the command's own modal loop keeps the events flowing). `act` must close
// the window. Returns whether a modal window showed up.
bool onModal(const std::function<void()> &command, const std::function<void(QWidget *)> &act)
{
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = visibleModalWindow();
        if (!modal || seen)
            return;
        seen = true;
        poll.stop();
        act(modal);
    });
    poll.start();
    command();
    // Keyboard commands run once their key has been delivered.
    QElapsedTimer settle;
    settle.start();
    while (!seen && settle.elapsed() < 150)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    poll.stop();
    return seen;
}

void pressKey(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers,
              const QString &text = {})
{
    QPointer<QWidget> receiver = target;
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    if (receiver)
        QApplication::sendEvent(target, &release);
}

QStringList menuTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

} // namespace

class MainCommands : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        form->AppTitle = QStringLiteral("PELK 工程建设标准库");
        form->setWindowTitle(form->AppTitle);
        QApplication::setActiveWindow(form.get());
        QApplication::processEvents();
    }

    BookTab *openStandard(qint32 id = 1, const char *file = "GB59001-2021.pdf")
    {
        form->OpenBook(nullptr, bookData(id, QString::number(id)), sampleDocument(file), 1);
        waitForDocuments();
        return form->ActiveBookTab();
    }
    void installHelp(const QByteArray &bytes)
    {
        writeFile(install.filePath(QStringLiteral("pelk.chm")), bytes);
    }
    HelpWindow *helpWindow() const { return form->findChild<HelpWindow *>(); }
    // The control that has the keyboard focus: the tree of the left tab.
    QWidget *focusOnTree()
    {
        form->pageLeft->currentWidget()->findChild<QTreeWidget *>()->setFocus();
        QApplication::processEvents();
        return QApplication::focusWidget() ? QApplication::focusWidget() : form.get();
    }
};

TEST_F(MainCommands, MenuAndToolBarsCarryTheCommandTexts)
{
    EXPECT_EQ(menuTexts(form->mnuStandard), (QStringList{"搜索(&S)", "打印(&P)", "-", "退出(&X)"}));
    EXPECT_EQ(menuTexts(form->mnuEdit),
              (QStringList{"拖拽模式", "文本选择模式", "-", "复制文本(&C)", "-", "查找(&F)"}));
    EXPECT_EQ(
        menuTexts(form->mnuView),
        (QStringList{"放大(&I)", "缩小(&O)", "-", "整页显示(&H)", "适合宽度(&W)", "-", "第一页(&F)",
                     "上一页(&P)", "下一页(&N)", "最后一页(&L)", "转到指定页(&T)"}));
    EXPECT_EQ(menuTexts(form->mnuHelpMenu), (QStringList{"帮助(&H)", "-", "关于(&A)..."}));
    QStringList menus;
    for (const QAction *action : form->menuBar->actions())
        menus << action->text();
    EXPECT_EQ(menus, (QStringList{"标准(&S)", "编辑(&E)", "查看(&V)", "帮助(&H)"}));
    for (const QMenu *menu : form->menuBar->findChildren<QMenu *>())
        for (const QAction *action : menu->actions())
            EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();

    // smallToolBar button, its text; toolbar button, its text; the hint of both.
    struct Buttons {
        QAction *toolBar1;
        const char *toolBar1Text;
        QAction *toolbar;
        const char *toolbarText;
        const char *hint;
    };
    const Buttons buttons[] = {
        {form->toolSearch, "检索", form->tbtnSearch, "检索", "在标准库中进行检索(Ctrl+S)"},
        {form->toolPrint, "打印", form->tbtnPrint, "打印", "打印当前标准(Ctrl+P)"},
        {form->toolHand, "拖拽", form->tbtnHand, "拖拽", "进入鼠标拖拽模式(Ctrl+H)"},
        {form->toolSelect, "选择", form->tbtnSelect, "选择", "进入文本选择模式(Ctrl+T)"},
        {form->toolCopy, "复制", form->tbtnCopy, "复制", "复制选中的文本到剪贴板(Ctrl+C)"},
        {form->toolFind, "查找", form->tbtnFind, "查找", "在当前标准中查找(Ctrl+F)"},
        {form->toolZoomIn, "放大", form->tbtnZoomIn, "放大", "放大(Ctrl++)"},
        {form->toolZoomOut, "缩小", form->tbtnZoomOut, "缩小", "缩小(Ctrl+-)"},
        {form->toolFitWindow, "整页显示", form->tbtnFitWindow, "整页显示", "整页显示"},
        {form->toolFitWidth, "适合宽度", form->tbtnFitWidth, "适合宽度", "适合宽度"},
        {form->toolFirst, "第一页", form->tbtnFirst, "第一页", "跳转到第一页(Ctrl+Home)"},
        {form->toolPrev, "上页", form->tbtnPrev, "上页", "显示上一页(PageUp)"},
        {form->toolNext, "下页", form->tbtnNext, "下页", "显示下一页(PageDown)"},
        {form->toolLast, "最后一页", form->tbtnLast, "最后一页", "跳转到最后一页(Ctrl+End)"},
        {form->toolToPage, "到指定页", form->tbtnToPage, "到指定页", "跳转到指定页(Ctrl+G)"},
        {form->toolCloseAll, "关闭所有窗口", nullptr, nullptr, "关闭所有窗口"},
        {form->toolHelp, "帮助", form->tbtnHelp, "帮助", "帮助(F1)"},
        {nullptr, nullptr, form->tbtnAbout, "关于", "关于本软件"},
    };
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
        QStringList items;
        for (const QAction *action : bar->actions())
            items << (action->isSeparator() ? QStringLiteral("|") : action->text());
        return items.join(QLatin1Char(' '));
    };
    EXPECT_EQ(layout(form->smallToolBar),
              QStringLiteral("检索 | 打印 | 拖拽 选择 复制 | 查找 放大 缩小 整页显示 适合宽度 | "
                             "第一页 上页 下页 最后一页 到指定页 | 关闭所有窗口 | 帮助"));
    EXPECT_EQ(layout(form->toolbar),
              QStringLiteral("检索 | 打印 | 拖拽 选择 复制 | 查找 放大 缩小 整页显示 适合宽度 | "
                             "第一页 上页 下页 最后一页 到指定页 | 帮助 关于"));
    EXPECT_FALSE(form->toolbar->isVisible());
    EXPECT_TRUE(form->toolHand->isChecked());
    EXPECT_TRUE(form->toolFitWidth->isChecked());
}

TEST_F(MainCommands, DocumentCommandsWithoutAStandardDoNothingButFindSaysSo)
{
    QAction *const commands[] = {
        form->mnuPrint,   form->mnuHand,      form->mnuSelect,   form->mnuCopy,     form->mnuZoomIn,
        form->mnuZoomOut, form->mnuFitWindow, form->mnuFitWidth, form->mnuFirst,    form->mnuPrev,
        form->mnuNext,    form->mnuLast,      form->mnuToPage,   form->toolCloseAll};
    QApplication::clipboard()->setText(QStringLiteral("未动"));
    for (QAction *command : commands) {
        const bool modal =
            onModal([command] { command->trigger(); }, [](QWidget *modal) { modal->close(); });
        EXPECT_FALSE(modal) << command->text().toStdString();
        EXPECT_EQ(form->pageMain->count(), 1) << command->text().toStdString();
    }
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("未动"));
    EXPECT_TRUE(form->toolHand->isChecked());
    EXPECT_TRUE(form->toolFitWidth->isChecked());

    form->toolFind->trigger();
    form->mnuFind->trigger();
    EXPECT_EQ(boxes.texts(), (QStringList{"请先打开规范！", "请先打开规范！"}));
    EXPECT_EQ(boxes.boxes().first().icon, QMessageBox::Information);
    EXPECT_EQ(form->pageMain->count(), 1);
}

TEST_F(MainCommands, DocumentCommandsActOnTheActiveStandard)
{
    BookTab *tab = openStandard();
    ASSERT_NE(tab, nullptr);
    ASSERT_GT(tab->pageCount(), 3);

    form->mnuLast->trigger();
    EXPECT_EQ(tab->pageNumber(), tab->pageCount());
    form->toolPrev->trigger();
    EXPECT_EQ(tab->pageNumber(), tab->pageCount() - 1);
    form->mnuFirst->trigger();
    EXPECT_EQ(tab->pageNumber(), 1);
    form->tbtnNext->trigger();
    EXPECT_EQ(tab->pageNumber(), 2);

    form->mnuSelect->trigger();
    EXPECT_EQ(tab->workMode(), PageView::WorkMode::Select);
    EXPECT_TRUE(form->toolSelect->isChecked());
    EXPECT_FALSE(form->toolHand->isChecked());
    form->toolHand->trigger();
    EXPECT_EQ(tab->workMode(), PageView::WorkMode::Drag);
    EXPECT_TRUE(form->toolHand->isChecked());
    EXPECT_FALSE(form->toolSelect->isChecked());

    // Whole page presses its button and releases fit width; zooming leaves
    // both buttons as they were.
    form->toolFitWindow->trigger();
    EXPECT_EQ(tab->zoomMode(), PageView::ZoomMode::WholePage);
    EXPECT_TRUE(form->toolFitWindow->isChecked());
    EXPECT_FALSE(form->toolFitWidth->isChecked());
    form->mnuZoomIn->trigger();
    EXPECT_EQ(tab->zoomMode(), PageView::ZoomMode::Custom);
    EXPECT_TRUE(form->toolFitWindow->isChecked());
    EXPECT_FALSE(form->toolFitWidth->isChecked());
    form->mnuZoomOut->trigger();
    EXPECT_EQ(tab->zoomMode(), PageView::ZoomMode::Custom);
    form->mnuFitWidth->trigger();
    EXPECT_EQ(tab->zoomMode(), PageView::ZoomMode::FitWidth);
    EXPECT_TRUE(form->toolFitWidth->isChecked());
    EXPECT_FALSE(form->toolFitWindow->isChecked());

    form->mnuFind->trigger();
    EXPECT_TRUE(boxes.texts().isEmpty());
    QWidget *findPanel = tab->findChild<QWidget *>(QStringLiteral("findPanel"));
    ASSERT_NE(findPanel, nullptr);
    EXPECT_TRUE(findPanel->isVisible());

    // Print and go-to-page ask in a modal dialog of their own.
    EXPECT_TRUE(
        onModal([this] { form->mnuPrint->trigger(); }, [](QWidget *modal) { modal->close(); }));
    EXPECT_TRUE(
        onModal([this] { form->toolToPage->trigger(); }, [](QWidget *modal) { modal->close(); }));
}

TEST_F(MainCommands, CopyPutsTheSelectedTextOnTheClipboard)
{
    BookTab *tab = openStandard();
    ASSERT_NE(tab, nullptr);
    QApplication::clipboard()->setText(QStringLiteral("旧的"));
    form->tbtnCopy->trigger(); // nothing selected: nothing copied
    EXPECT_EQ(QApplication::clipboard()->text(),
              tab->selectedText().isEmpty() ? QStringLiteral("旧的") : tab->selectedText());
}

TEST_F(MainCommands, CloseAllLeavesOnlyTheStartPage)
{
    form->toolCloseAll->trigger();
    EXPECT_EQ(form->pageMain->count(), 1);
    openStandard(1);
    openStandard(2, "GB59002-2020.pdf");
    ASSERT_EQ(form->pageMain->count(), 3);
    form->toolCloseAll->trigger();
    EXPECT_EQ(form->pageMain->count(), 1);
    EXPECT_EQ(form->pageMain->tabText(0), QStringLiteral("起始页"));
}

TEST_F(MainCommands, ExitClosesTheWindow)
{
    form->actionExit->trigger();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(MainCommands, CtrlSOpensOneSearchDialogAndCtrlSInsideItDoesNothing)
{
    QWidget *focus = focusOnTree();
    int dialogs = 0;
    QPointer<WindowBase> shown;
    const bool opened = onModal(
        [&] { pressKey(focus, Qt::Key_S, Qt::ControlModifier, QStringLiteral("\x13")); },
        [&](QWidget *modal) {
            shown = qobject_cast<WindowBase *>(modal);
            dialogs = int(form->findChildren<SearchDialog *>().size());
            ASSERT_EQ(form->searchDialog.data(), shown.data());
            auto *dialog = static_cast<SearchDialog *>(modal);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("信息检索"));
            // Ctrl+S again, inside the dialog: no second dialog.
            pressKey(dialog->txt_and, Qt::Key_S, Qt::ControlModifier, QStringLiteral("\x13"));
            QCoreApplication::processEvents();
            dialogs = int(form->findChildren<SearchDialog *>().size());
            dialog->btn_cancel->click();
        });
    EXPECT_TRUE(opened);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(shown.isNull()); // destroyed when it closed
    EXPECT_TRUE(form->searchDialog.isNull());
    QApplication::processEvents();
    EXPECT_TRUE(form->findChildren<SearchDialog *>().isEmpty());

    // The search command again makes a fresh dialog.
    bool freshAndEmpty = false;
    EXPECT_TRUE(onModal(
        [this] { form->toolSearch->trigger(); },
        [&](QWidget *modal) {
            auto *dialog = static_cast<SearchDialog *>(modal);
            freshAndEmpty = dialog->txt_and->text().isEmpty() && dialog->grp_fulltext->isChecked();
            pressKey(dialog->txt_and, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
        }));
    EXPECT_TRUE(freshAndEmpty);
}

TEST_F(MainCommands, HelpShowsThePresentHelpFileInItsOwnWindow)
{
    installHelp(readFile(sampleDir + QStringLiteral("/pelk.chm")));
    form->mnuHelp->trigger();
    HelpWindow *help = helpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->isWindow());
    EXPECT_TRUE(boxes.texts().isEmpty());

    // Asked again: the same window.
    form->toolHelp->trigger();
    EXPECT_EQ(form->findChildren<HelpWindow *>().size(), 1);
}

TEST_F(MainCommands, HelpFileMissingOrDamagedGivesTheError)
{
    form->tbtnHelp->trigger(); // no pelk.chm in the installation
    installHelp(QByteArray("ITSF but not really").repeated(50));
    form->mnuHelp->trigger();
    EXPECT_EQ(boxes.texts(), (QStringList{"不能打开帮助文件！", "不能打开帮助文件！"}));
    EXPECT_EQ(boxes.boxes().first().icon, QMessageBox::Critical);
    EXPECT_EQ(helpWindow(), nullptr);
}

TEST_F(MainCommands, CtrlF1OpensHelpAndNoSearchDialog)
{
    installHelp(readFile(sampleDir + QStringLiteral("/pelk.chm")));
    QWidget *focus = focusOnTree();
    const bool modal = onModal([&] { pressKey(focus, Qt::Key_F1, Qt::ControlModifier); },
                               [](QWidget *modal) { modal->close(); });
    EXPECT_FALSE(modal);
    waitFor([this] { return helpWindow() != nullptr; }, 2000);
    ASSERT_NE(helpWindow(), nullptr);
    EXPECT_TRUE(form->searchDialog.isNull());
    helpWindow()->close();
    QApplication::processEvents();

    // With Shift and Alt as well.
    pressKey(focus, Qt::Key_F1, Qt::ShiftModifier | Qt::AltModifier);
    waitFor([this] { return helpWindow() != nullptr; }, 2000);
    EXPECT_NE(helpWindow(), nullptr);
}

TEST_F(MainCommands, TheKeysReachTheFocusedControlAfterwards)
{
    auto *edit = new QLineEdit(form->panelLeft);
    edit->show();
    edit->setFocus();
    int seen = 0;
    struct Counter : QObject {
        int *seen;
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
    waitFor([this] { return !boxes.texts().isEmpty(); }, 2000);
    EXPECT_EQ(boxes.texts(), QStringList{"不能打开帮助文件！"});
}

TEST_F(MainCommands, AboutShowsTheCataloguePictureUntilClicked)
{
    QSize shownSize;
    EXPECT_TRUE(onModal([this] { form->mnuAbout->trigger(); },
                        [&](QWidget *modal) {
                            shownSize = modal->size();
                            EXPECT_NE(dynamic_cast<SplashWindow *>(modal), nullptr);
                            modal->close();
                        }));
    EXPECT_EQ(shownSize, catalogue->LoadPicture().size());
    QApplication::processEvents();
    for (QWidget *window : QApplication::topLevelWidgets())
        EXPECT_EQ(dynamic_cast<SplashWindow *>(window), nullptr); // freed once closed
}

TEST_F(MainCommands, HiddenToolBarButtonsShowTheirHintInTheCaption)
{
    form->toolButtonMouseEnter(form->tbtnZoomIn);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("PELK 工程建设标准库  —  放大(Ctrl++)"));
    form->toolButtonMouseLeave(form->tbtnZoomIn);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("PELK 工程建设标准库"));
    form->toolButtonMouseEnter(nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("PELK 工程建设标准库"));
}

TEST_F(MainCommands, ReaderKeysCloseSwitchAndQuit)
{
    openStandard(1);
    openStandard(2, "GB59002-2020.pdf");
    ASSERT_EQ(form->pageMain->currentIndex(), 2);
    // Each key goes to the control with the focus, the viewer of the tab shown.
    auto press = [this](Qt::Key key, Qt::KeyboardModifiers modifiers, const QString &text = {}) {
        form->pageMain->currentWidget()->setFocus();
        QApplication::processEvents();
        QWidget *focus = QApplication::focusWidget();
        pressKey(focus ? focus : form.get(), key, modifiers, text);
        QApplication::processEvents();
    };

    press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(form->pageMain->currentIndex(), 0);
    press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(form->pageMain->currentIndex(), 2);
    press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(form->pageMain->currentIndex(), 1);

    press(Qt::Key_W, Qt::ControlModifier, QStringLiteral("\x17"));
    EXPECT_EQ(form->pageMain->count(), 2);
    EXPECT_EQ(form->pageMain->tabText(1), QStringLiteral("2"));
    press(Qt::Key_W, Qt::ControlModifier, QStringLiteral("\x17"));
    EXPECT_EQ(form->pageMain->count(), 1);
    press(Qt::Key_W, Qt::ControlModifier, QStringLiteral("\x17")); // the start page stays
    EXPECT_EQ(form->pageMain->count(), 1);

    press(Qt::Key_Q, Qt::ControlModifier, QStringLiteral("\x11"));
    EXPECT_FALSE(form->isVisible());
}

// The whole flow on the sample library, by keyboard and mouse: Ctrl+S, words
// typed into the dialog, Enter, the result tree, a double-click on a page hit.
class SearchFlow : public MainCommands
{
protected:
    void SetUp() override
    {
        MainCommands::SetUp();
        form->InstallDir = sampleDir;
        // The tree tabs find documents beside the executable; the tests run
        // from their own directory, so the path is made in the sample's.
        OpenBookCallback open = form->SearchResultTab->OnOpenBook;
        form->SearchResultTab->OnOpenBook = [open](QTreeWidgetItem *node,
                                                   std::unique_ptr<BookRecord> book, const QString &,
                                                   int page) {
            const QString path = documentPathIn(sampleDir + QStringLiteral("/data"), book->Path);
            open(node, std::move(book), path, page);
        };
    }

    // Ctrl+S, then `fill` in the dialog, then Enter; returns when the dialog
    // has closed.
    void searchByKeyboard(const std::function<void(SearchDialog *)> &fill)
    {
        QWidget *focus = focusOnTree();
        const bool shown = onModal(
            [&] { pressKey(focus, Qt::Key_S, Qt::ControlModifier, QStringLiteral("\x13")); },
            [&](QWidget *modal) {
                auto *dialog = static_cast<SearchDialog *>(modal);
                fill(dialog);
                QWidget *edit = dialog->focusWidget() ? dialog->focusWidget() : dialog->txt_and;
                pressKey(edit, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            });
        ASSERT_TRUE(shown);
        ASSERT_TRUE(form->searchDialog.isNull());
    }
    static void typeText(QWidget *edit, const QString &text)
    {
        edit->setFocus();
        for (QChar c : text)
            pressKey(edit, Qt::Key_unknown, Qt::NoModifier, QString(c));
    }
    QTreeWidgetItem *root() const { return form->SearchResultTab->TreeView->topLevelItem(0); }
    void doubleClick(QTreeWidgetItem *item)
    {
        QTreeWidget *tree = form->SearchResultTab->TreeView;
        tree->scrollToItem(item);
        const QPoint at = tree->visualItemRect(item).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, tree->viewport()->mapToGlobal(at),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, tree->viewport()->mapToGlobal(at),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &release);
        QMouseEvent twice(QEvent::MouseButtonDblClick, at, tree->viewport()->mapToGlobal(at),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &twice);
        QMouseEvent release2(QEvent::MouseButtonRelease, at, tree->viewport()->mapToGlobal(at),
                             Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &release2);
    }
};

TEST_F(SearchFlow, APageHitOpensTheStandardAtItsPageWithTheWordMarked)
{
    searchByKeyboard(
        [](SearchDialog *dialog) { typeText(dialog->txt_and, QStringLiteral("混凝土")); });
    ASSERT_NE(root(), nullptr);
    const ToolResult tool = runTool({"search", sampleDir, "--all", "混凝土"});
    EXPECT_EQ(root()->text(0), QString::fromUtf8(tool.out.split('\n').first()));
    EXPECT_TRUE(root()->text(0).startsWith(QStringLiteral("[混凝土]检索结果：共找到")));
    EXPECT_EQ(form->pageLeft->currentWidget(), form->SearchResultTab);
    ASSERT_GT(root()->childCount(), 0);
    QTreeWidgetItem *standard = root()->child(0);
    ASSERT_GT(standard->childCount(), 1);
    standard->setExpanded(true);
    QTreeWidgetItem *hit = standard->child(1);
    const int page = nodeData(hit)->PgBegin;
    EXPECT_EQ(hit->text(0), QStringLiteral("第%1页").arg(page));

    doubleClick(hit);
    waitForDocuments();
    BookTab *tab = form->ActiveBookTab();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->windowTitle(), standard->text(0));
    EXPECT_EQ(tab->pageNumber(), page);
    EXPECT_EQ(form->pageMain->tabText(form->pageMain->currentIndex()), standard->text(0));
    // The word is marked: the viewer counts its hits over the document.
    int marked = -1;
    QObject::connect(tab->pageView(), &PageView::searchCounted,
                     [&](const QString &text, int count) {
                         if (text == QStringLiteral("混凝土"))
                             marked = count;
                     });
    EXPECT_TRUE(waitFor([&] { return marked >= 0; }, 10000));
    EXPECT_GT(marked, 0);

    // A second search replaces the first tree.
    searchByKeyboard([](SearchDialog *dialog) {
        typeText(dialog->txt_and, QStringLiteral("焊缝"));
        typeText(dialog->txt_or, QStringLiteral("坡口　熔深"));
    });
    ASSERT_EQ(form->SearchResultTab->TreeView->topLevelItemCount(), 1);
    EXPECT_TRUE(root()->text(0).startsWith(QStringLiteral("[焊缝 AND (坡口 OR 熔深)]检索结果")));
}

TEST_F(SearchFlow, ACatalogueFieldSearchListsStandardsThatOpenAtPageOne)
{
    searchByKeyboard([](SearchDialog *dialog) {
        dialog->grp_info->setChecked(true);
        typeText(dialog->txt_info, QStringLiteral("建筑"));
        dialog->FieldRows[1].Field->setCurrentIndex(2); // row 2 asks the number
        typeText(dialog->FieldRows[1].Value, QStringLiteral("GB"));
    });
    ASSERT_NE(root(), nullptr);
    const ToolResult tool = runTool({"search", sampleDir, "--field", "0=建筑", "--field", "2=GB"});
    const QStringList lines = QString::fromUtf8(tool.out).split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(root()->text(0), lines.first());
    ASSERT_EQ(root()->childCount(), lines.size() - 1);
    for (int i = 0; i < root()->childCount(); ++i) {
        EXPECT_EQ(root()->child(i)->text(0), lines.at(i + 1).trimmed());
        EXPECT_EQ(root()->child(i)->childCount(), 0);
    }
    QTreeWidgetItem *standard = root()->child(root()->childCount() - 1);
    doubleClick(standard);
    waitForDocuments();
    BookTab *tab = form->ActiveBookTab();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->windowTitle(), standard->text(0));
    EXPECT_EQ(tab->pageNumber(), 1);
}
