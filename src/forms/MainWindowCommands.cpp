// The commands of the main window and their surfaces: the menu, both tool
// bars, the tab menu and the keyboard, and the tool buttons that show the
// modes of the active standard. Document commands act on the active viewer
// tab and do nothing without one.
#include "forms/MainWindow.h"

#include "catalogue/Catalogue.h"
#include "forms/HelpWindow.h"
#include "forms/MessageBox.h"
#include "forms/SearchDialog.h"
#include "forms/SplashWindow.h"
#include "forms/ToolBarImages.h"
#include "tree/TreeCatalogue.h"
#include "ui_MainWindow.h"
#include "viewer/BookTab.h"

#include <QActionGroup>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>

namespace
{

const QString kOpenAStandardFirst = QStringLiteral("请先打开规范！");
const QString kCannotOpenHelp = QStringLiteral("不能打开帮助文件！");

// The images of the drag, select and fit buttons of the hidden tool bar: the
// pressed image while the mode is on.
constexpr int kDragImage = 17, kDragOffImage = 11;
constexpr int kSelectImage = 18, kSelectOffImage = 12;
constexpr int kFitWindowImage = 19, kFitWindowOffImage = 4;
constexpr int kFitWidthImage = 20, kFitWidthOffImage = 5;

} // namespace

// One handler serves the menu item and the buttons of a command. A null
// action: the command is not on that surface.
void MainWindow::connectCommands()
{
    struct Button {
        QAction *action = nullptr;
        int image = 0;
    };
    struct Command {
        void (MainWindow::*run)();
        QAction *menuItem = nullptr;
        Button small; // on smallToolBar, its image in smallToolImages
        Button large; // on toolbar, its image in largeToolImages
    };
    const Ui::MainWindow &ui = *m_ui;
    const Command commands[] = {
        {.run = &MainWindow::showSearchDialog,
         .menuItem = ui.mnuSearch,
         .small = {ui.toolSearch, 0},
         .large = {ui.tbtnSearch, 14}},
        {.run = &MainWindow::printDocument,
         .menuItem = ui.mnuPrint,
         .small = {ui.toolPrint, 1},
         .large = {ui.tbtnPrint, 0}},
        {.run = &MainWindow::exitApplication, .menuItem = ui.actionExit},
        {.run = &MainWindow::useDragMode,
         .menuItem = ui.mnuHand,
         .small = {ui.toolHand, 2},
         .large = {ui.tbtnHand, kDragImage}},
        {.run = &MainWindow::useSelectMode,
         .menuItem = ui.mnuSelect,
         .small = {ui.toolSelect, 3},
         .large = {ui.tbtnSelect, kSelectOffImage}},
        {.run = &MainWindow::copySelection,
         .menuItem = ui.mnuCopy,
         .small = {ui.toolCopy, 19},
         .large = {ui.tbtnCopy, 13}},
        {.run = &MainWindow::showFindPanel,
         .menuItem = ui.mnuFind,
         .small = {ui.toolFind, 20},
         .large = {ui.tbtnFind, 1}},
        {.run = &MainWindow::zoomIn,
         .menuItem = ui.mnuZoomIn,
         .small = {ui.toolZoomIn, 18},
         .large = {ui.tbtnZoomIn, 2}},
        {.run = &MainWindow::zoomOut,
         .menuItem = ui.mnuZoomOut,
         .small = {ui.toolZoomOut, 17},
         .large = {ui.tbtnZoomOut, 3}},
        {.run = &MainWindow::fitWindow,
         .menuItem = ui.mnuFitWindow,
         .small = {ui.toolFitWindow, 8},
         .large = {ui.tbtnFitWindow, kFitWindowOffImage}},
        {.run = &MainWindow::fitWidth,
         .menuItem = ui.mnuFitWidth,
         .small = {ui.toolFitWidth, 9},
         .large = {ui.tbtnFitWidth, kFitWidthImage}},
        {.run = &MainWindow::firstPage,
         .menuItem = ui.mnuFirst,
         .small = {ui.toolFirst, 10},
         .large = {ui.tbtnFirst, 6}},
        {.run = &MainWindow::previousPage,
         .menuItem = ui.mnuPrev,
         .small = {ui.toolPrev, 11},
         .large = {ui.tbtnPrev, 7}},
        {.run = &MainWindow::nextPage,
         .menuItem = ui.mnuNext,
         .small = {ui.toolNext, 12},
         .large = {ui.tbtnNext, 8}},
        {.run = &MainWindow::lastPage,
         .menuItem = ui.mnuLast,
         .small = {ui.toolLast, 13},
         .large = {ui.tbtnLast, 9}},
        {.run = &MainWindow::goToPage,
         .menuItem = ui.mnuToPage,
         .small = {ui.toolToPage, 14},
         .large = {ui.tbtnToPage, 10}},
        {.run = &MainWindow::closeAllTabs, .small = {ui.toolCloseAll, 16}},
        {.run = &MainWindow::showHelp,
         .menuItem = ui.mnuHelp,
         .small = {ui.toolHelp, 15},
         .large = {ui.tbtnHelp, 15}},
        {.run = &MainWindow::showAbout, .menuItem = ui.mnuAbout, .large = {ui.tbtnAbout, 16}},
    };
    for (const Command &command : commands) {
        for (QAction *action : {command.menuItem, command.small.action, command.large.action})
            if (action)
                connect(action, &QAction::triggered, this, command.run);
        if (command.small.action)
            setButtonImage(command.small.action, &smallToolImages, command.small.image);
        if (command.large.action)
            setButtonImage(command.large.action, &largeToolImages, command.large.image);
    }
    // Drag and select, whole page and fit width: one of each pair is down.
    for (const auto &[first, second] :
         {std::pair{ui.toolHand, ui.toolSelect}, {ui.toolFitWindow, ui.toolFitWidth}}) {
        auto *group = new QActionGroup(this);
        group->addAction(first);
        group->addAction(second);
    }
    shortcutFilter()->onShortcut = [this](QKeyEvent *key, bool &handled) {
        handleShortcut(key, handled);
    };
}

BookTab *MainWindow::activeBookTab() const
{
    return qobject_cast<BookTab *>(m_ui->pageMain->currentWidget());
}

void MainWindow::updateToolButtons()
{
    const BookTab *tab = activeBookTab();
    if (!tab)
        return;
    const Ui::MainWindow &ui = *m_ui;
    switch (tab->workMode()) {
    case PageView::WorkMode::Drag:
        ui.toolHand->setChecked(true);
        setButtonImage(ui.tbtnHand, &largeToolImages, kDragImage);
        setButtonImage(ui.tbtnSelect, &largeToolImages, kSelectOffImage);
        break;
    case PageView::WorkMode::Select:
        ui.toolSelect->setChecked(true);
        setButtonImage(ui.tbtnHand, &largeToolImages, kDragOffImage);
        setButtonImage(ui.tbtnSelect, &largeToolImages, kSelectImage);
        break;
    }
    switch (tab->zoomMode()) {
    case PageView::ZoomMode::WholePage:
        ui.toolFitWindow->setChecked(true);
        setButtonImage(ui.tbtnFitWindow, &largeToolImages, kFitWindowImage);
        setButtonImage(ui.tbtnFitWidth, &largeToolImages, kFitWidthOffImage);
        break;
    case PageView::ZoomMode::FitWidth:
        ui.toolFitWidth->setChecked(true);
        setButtonImage(ui.tbtnFitWindow, &largeToolImages, kFitWindowOffImage);
        setButtonImage(ui.tbtnFitWidth, &largeToolImages, kFitWidthImage);
        break;
    case PageView::ZoomMode::Custom:
        break;
    }
}

SearchDialog *MainWindow::searchDialog() const
{
    return m_searchDialog;
}

void MainWindow::showSearchDialog()
{
    // One dialog at a time; this also catches Ctrl+S pressed inside it.
    if (m_searchDialog)
        return;
    m_searchDialog = new SearchDialog(this, m_ui->pageLeft, m_searchResultTab);
    m_searchDialog->setVisible(false);
    m_searchDialog->showModal();
    // Freed here, once: the dialog's own release on close is dropped with it.
    delete m_searchDialog.data();
    m_searchDialog = nullptr;
}

void MainWindow::printDocument()
{
    if (BookTab *tab = activeBookTab())
        tab->print();
}

void MainWindow::exitApplication()
{
    close();
}

void MainWindow::useDragMode()
{
    if (BookTab *tab = activeBookTab()) {
        tab->setWorkMode(PageView::WorkMode::Drag);
        updateToolButtons();
    }
}

void MainWindow::useSelectMode()
{
    if (BookTab *tab = activeBookTab()) {
        tab->setWorkMode(PageView::WorkMode::Select);
        updateToolButtons();
    }
}

void MainWindow::copySelection()
{
    if (BookTab *tab = activeBookTab())
        tab->copyText();
}

void MainWindow::showFindPanel()
{
    if (BookTab *tab = activeBookTab())
        tab->showFindPanel();
    else
        MessageBox::instance().showInfo(kOpenAStandardFirst);
}

void MainWindow::zoomIn()
{
    if (BookTab *tab = activeBookTab())
        tab->zoomIn();
}

void MainWindow::zoomOut()
{
    if (BookTab *tab = activeBookTab())
        tab->zoomOut();
}

void MainWindow::fitWindow()
{
    if (BookTab *tab = activeBookTab()) {
        tab->fitWindow();
        updateToolButtons();
    }
}

void MainWindow::fitWidth()
{
    if (BookTab *tab = activeBookTab()) {
        tab->fitWidth();
        updateToolButtons();
    }
}

void MainWindow::firstPage()
{
    if (BookTab *tab = activeBookTab())
        tab->firstPage();
}

void MainWindow::previousPage()
{
    if (BookTab *tab = activeBookTab())
        tab->previousPage();
}

void MainWindow::nextPage()
{
    if (BookTab *tab = activeBookTab())
        tab->nextPage();
}

void MainWindow::lastPage()
{
    if (BookTab *tab = activeBookTab())
        tab->lastPage();
}

void MainWindow::goToPage()
{
    if (BookTab *tab = activeBookTab())
        tab->askForPage();
}

// The reader shows the help file in its own window: one window, raised when
// asked again. While a modal window is up the help belongs to it, so that
// the modal window does not lock the help out.
void MainWindow::showHelp()
{
    QWidget *owner = QApplication::activeModalWidget();
    if (!owner)
        owner = this;
    HelpWindow *help = findChild<HelpWindow *>();
    if (!help) {
        try {
            help = new HelpWindow(m_installDir + QStringLiteral("/pelk.chm"), owner);
        } catch (const ChmError &) {
            MessageBox::instance().showError(kCannotOpenHelp);
            return;
        }
        help->setAttribute(Qt::WA_DeleteOnClose);
    } else if (help->parentWidget() != owner && owner != this) {
        help->setParent(owner, help->windowFlags());
    }
    help->show();
    help->raise();
    help->activateWindow();
}

void MainWindow::showAbout()
{
    SplashWindow about(this, treeCatalogue().loadPicture());
    about.setClosesOnClick(true);
    about.showModal();
}

// ---- The tab menu of the workspace ----

void MainWindow::makeTabMenu()
{
    m_tabMenu = new QMenu(this);
    m_tabMenu->setObjectName(QStringLiteral("tabMenu"));
    const struct {
        const char *objectName;
        QString text;
        void (MainWindow::*run)();
    } items[] = {
        {"menuCloseTab", QStringLiteral("关闭当前页(&C)"), &MainWindow::closeContextMenuTab},
        {"menuCloseAllTabs", QStringLiteral("关闭所有(&A)"), &MainWindow::closeAllTabs},
        {"menuCloseOtherTabs", QStringLiteral("关闭除此之外的所有页(&O)"),
         &MainWindow::closeOtherTabs},
    };
    for (const auto &item : items) {
        QAction *action = m_tabMenu->addAction(item.text);
        action->setObjectName(QLatin1String(item.objectName));
        connect(action, &QAction::triggered, this, item.run);
    }
}

// A right click on the tab strip remembers the viewer tab under the pointer
// (none on the start page or beside the tabs) and opens the tab menu.
void MainWindow::showTabMenu(QMouseEvent *event, const QPoint &tabBarPos)
{
    if (event->button() != Qt::RightButton)
        return;
    const int index = m_ui->pageMain->tabBar()->tabAt(tabBarPos);
    m_contextMenuTab = index < 0 ? nullptr : qobject_cast<BookTab *>(m_ui->pageMain->widget(index));
    m_tabMenu->popup(event->globalPosition().toPoint());
}

BookTab *MainWindow::contextMenuTab() const
{
    return m_contextMenuTab;
}

void MainWindow::closeContextMenuTab()
{
    if (m_contextMenuTab) {
        delete m_contextMenuTab.data();
        m_contextMenuTab = nullptr;
    }
}

void MainWindow::closeBookTabs(const BookTab *keep)
{
    for (int i = m_ui->pageMain->count() - 1; i >= 0; --i) {
        auto *tab = qobject_cast<BookTab *>(m_ui->pageMain->widget(i));
        if (tab && tab != keep)
            delete tab;
    }
}

void MainWindow::closeAllTabs()
{
    closeBookTabs(nullptr);
    m_contextMenuTab = nullptr;
}

void MainWindow::closeOtherTabs()
{
    closeBookTabs(m_contextMenuTab);
}

// ---- Keys ----

// Ctrl+S and F1 work wherever the focus is, and the key still reaches the
// focused control. Their commands run once the key has been delivered: a
// command that opens a window while the key is still on its way through the
// application's filters would let that window's own filter, installed in
// front, hand the same key to this handler again. The reader's own keys
// (close a standard, switch tabs, quit) act only while the main window
// itself is active.
void MainWindow::handleShortcut(QKeyEvent *key, bool &handled)
{
    if (key->key() == Qt::Key_S && (key->modifiers() & Qt::ControlModifier))
        QMetaObject::invokeMethod(this, &MainWindow::showSearchDialog, Qt::QueuedConnection);
    if (key->key() == Qt::Key_F1)
        QMetaObject::invokeMethod(this, &MainWindow::showHelp, Qt::QueuedConnection);
    if (QApplication::activeWindow() == this && !QApplication::activeModalWidget())
        handled = handleReaderKey(*key);
}

// The keys Linux readers know, where no command of the window has them:
// Ctrl+W closes the standard shown, Ctrl+Tab and Ctrl+Shift+Tab go to the
// next and previous workspace tab, Ctrl+Q quits. True when the key was one
// of them.
bool MainWindow::handleReaderKey(const QKeyEvent &key)
{
    const Qt::KeyboardModifiers modifiers =
        key.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    QTabWidget *pages = m_ui->pageMain;
    if (modifiers == Qt::ControlModifier && key.key() == Qt::Key_W) {
        // Later: the key is being delivered to a control of that tab.
        if (BookTab *tab = activeBookTab())
            tab->deleteLater();
        return true;
    }
    if (modifiers == Qt::ControlModifier && key.key() == Qt::Key_Tab) {
        pages->setCurrentIndex((pages->currentIndex() + 1) % pages->count());
        return true;
    }
    if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier) &&
        (key.key() == Qt::Key_Backtab || key.key() == Qt::Key_Tab)) {
        pages->setCurrentIndex((pages->currentIndex() + pages->count() - 1) % pages->count());
        return true;
    }
    if (modifiers == Qt::ControlModifier && key.key() == Qt::Key_Q) {
        exitApplication();
        return true;
    }
    return handleClauseKey(key, modifiers);
}

// Ctrl+L: the "转到条文" box of the standard shown; Ctrl+Shift+C: its item
// copied with the citation.
bool MainWindow::handleClauseKey(const QKeyEvent &key, Qt::KeyboardModifiers modifiers)
{
    BookTab *tab = activeBookTab();
    if (!tab)
        return false;
    if (modifiers == Qt::ControlModifier && key.key() == Qt::Key_L) {
        tab->focusClauseBox();
        return true;
    }
    if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier) && key.key() == Qt::Key_C) {
        tab->copyClauseWithCitation();
        return true;
    }
    return false;
}
