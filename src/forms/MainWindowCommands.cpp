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
#include "forms/ZoomBox.h"
#include "platform/Paths.h"
#include "platform/ShownText.h"
#include "tree/TreeCatalogue.h"
#include "ui_MainWindow.h"
#include "viewer/BookTab.h"

#include <QActionGroup>
#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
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
        Button small{}; // on smallToolBar, its image in smallToolImages
        Button large{}; // on toolbar, its image in largeToolImages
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
        {.run = &MainWindow::closeActiveTab, .menuItem = ui.mnuCloseTab},
        {.run = &MainWindow::openInstallation, .menuItem = ui.mnuOpenInstallation},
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
        {.run = &MainWindow::copyClause, .menuItem = ui.mnuCopyClause},
        {.run = &MainWindow::findNext, .menuItem = ui.mnuFindNext},
        {.run = &MainWindow::findPrevious, .menuItem = ui.mnuFindPrevious},
        {.run = &MainWindow::goToClause, .menuItem = ui.mnuGoToClause},
        {.run = &MainWindow::toggleBookmark, .menuItem = ui.mnuBookmark},
        {.run = &MainWindow::exportBookmarks, .menuItem = ui.mnuExportBookmarks},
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
        {.run = &MainWindow::goBack, .menuItem = ui.mnuBack, .small = {ui.toolBack, 21}},
        {.run = &MainWindow::goForward, .menuItem = ui.mnuForward, .small = {ui.toolForward, 22}},
        {.run = &MainWindow::toggleLeftPanel, .menuItem = ui.mnuLeftPanel},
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
    // Drag and select: one of them is on. Whole page and fit width: at most
    // one, none while a zoom of the user's own is in force.
    const struct {
        QAction *first, *second;
        QActionGroup::ExclusionPolicy policy;
    } pairs[] = {
        {ui.toolHand, ui.toolSelect, QActionGroup::ExclusionPolicy::Exclusive},
        {ui.mnuHand, ui.mnuSelect, QActionGroup::ExclusionPolicy::Exclusive},
        {ui.toolFitWindow, ui.toolFitWidth, QActionGroup::ExclusionPolicy::ExclusiveOptional},
        {ui.mnuFitWindow, ui.mnuFitWidth, QActionGroup::ExclusionPolicy::ExclusiveOptional},
    };
    for (const auto &pair : pairs) {
        auto *group = new QActionGroup(this);
        group->setExclusionPolicy(pair.policy);
        for (QAction *action : {pair.first, pair.second}) {
            action->setCheckable(true);
            group->addAction(action);
        }
    }
    ui.mnuHand->setChecked(true);
    ui.mnuFitWidth->setChecked(true);
    makeZoomBox();
    makeCompareCommands();
}

void MainWindow::makeZoomBox()
{
    m_zoomBox = new ZoomBox(this);
    m_zoomBox->setObjectName(QStringLiteral("zoomBox"));
    m_ui->smallToolBar->insertWidget(m_ui->toolFitWindow, m_zoomBox)
        ->setText(QStringLiteral("缩放比例"));
    connect(m_zoomBox, &ZoomBox::scaleChosen, this, [this](double scale) {
        if (BookTab *tab = activeBookTab()) {
            tab->pageView()->setZoomScale(scale);
            updateToolButtons();
        }
    });
}

void MainWindow::updateCommandStates()
{
    const Ui::MainWindow &ui = *m_ui;
    const bool standardShown = activeBookTab() != nullptr;
    const QAction *const needStandard[] = {
        ui.mnuPrint,      ui.toolPrint,     ui.tbtnPrint,   ui.mnuCloseTab,     ui.mnuHand,
        ui.toolHand,      ui.tbtnHand,      ui.mnuSelect,   ui.toolSelect,      ui.tbtnSelect,
        ui.mnuCopy,       ui.toolCopy,      ui.tbtnCopy,    ui.mnuZoomIn,       ui.toolZoomIn,
        ui.tbtnZoomIn,    ui.mnuZoomOut,    ui.toolZoomOut, ui.tbtnZoomOut,     ui.mnuFitWindow,
        ui.toolFitWindow, ui.tbtnFitWindow, ui.mnuFitWidth, ui.toolFitWidth,    ui.tbtnFitWidth,
        ui.mnuFirst,      ui.toolFirst,     ui.tbtnFirst,   ui.mnuPrev,         ui.toolPrev,
        ui.tbtnPrev,      ui.mnuNext,       ui.toolNext,    ui.tbtnNext,        ui.mnuLast,
        ui.toolLast,      ui.tbtnLast,      ui.mnuToPage,   ui.toolToPage,      ui.tbtnToPage,
        ui.mnuBookmark,   ui.mnuCopyClause, ui.mnuFindNext, ui.mnuFindPrevious, ui.mnuGoToClause,
    };
    for (const QAction *action : needStandard)
        const_cast<QAction *>(action)->setEnabled(standardShown);
    m_zoomBox->setEnabled(standardShown);
    updateCompareCommands();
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
    const bool drag = tab->workMode() == PageView::WorkMode::Drag;
    ui.toolHand->setChecked(drag);
    ui.mnuHand->setChecked(drag);
    ui.toolSelect->setChecked(!drag);
    ui.mnuSelect->setChecked(!drag);
    setButtonImage(ui.tbtnHand, &largeToolImages, drag ? kDragImage : kDragOffImage);
    setButtonImage(ui.tbtnSelect, &largeToolImages, drag ? kSelectOffImage : kSelectImage);

    // A fit shows pressed only while it is in force: after a zoom of the
    // user's own neither is.
    const bool wholePage = tab->zoomMode() == PageView::ZoomMode::WholePage;
    const bool fitWidth = tab->zoomMode() == PageView::ZoomMode::FitWidth;
    for (QAction *item : {ui.toolFitWindow, ui.mnuFitWindow})
        item->setChecked(wholePage);
    for (QAction *item : {ui.toolFitWidth, ui.mnuFitWidth})
        item->setChecked(fitWidth);
    setButtonImage(ui.tbtnFitWindow, &largeToolImages,
                   wholePage ? kFitWindowImage : kFitWindowOffImage);
    setButtonImage(ui.tbtnFitWidth, &largeToolImages,
                   fitWidth ? kFitWidthImage : kFitWidthOffImage);
    m_zoomBox->showScale(tab->pageView()->zoomScale());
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

void MainWindow::copyClause()
{
    if (BookTab *tab = activeBookTab())
        tab->copyClauseWithCitation();
}

void MainWindow::findNext()
{
    if (BookTab *tab = activeBookTab())
        tab->viewerKeyPressed(Qt::Key_F3, Qt::NoModifier);
}

void MainWindow::findPrevious()
{
    if (BookTab *tab = activeBookTab())
        tab->viewerKeyPressed(Qt::Key_F3, Qt::ShiftModifier);
}

void MainWindow::goToClause()
{
    if (BookTab *tab = activeBookTab())
        tab->focusClauseBox();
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
    if (BookTab *tab = activeBookTab()) {
        tab->zoomIn();
        updateToolButtons();
    }
}

void MainWindow::zoomOut()
{
    if (BookTab *tab = activeBookTab()) {
        tab->zoomOut();
        updateToolButtons();
    }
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
        const QString file = m_installDir + QStringLiteral("/pelk.chm");
        const std::optional<QString> real = realPathInside(m_installDir, file);
        if (!real && QFileInfo::exists(file)) {
            MessageBox::instance().showError(shownText(outsideInstallationMessage(file)));
            return;
        }
        try {
            help = new HelpWindow(real.value_or(file), owner);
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

namespace
{
// The program is linked with MuPDF, which is under the AGPL version 3 or
// later: so is the program as distributed, and About says so and where its
// source is.
QStringList aboutNotice()
{
    return {
        QStringLiteral("本程序是自由软件，按 GNU Affero 通用公共许可证第 3 版或（由您选择）"
                       "任何更高版本（AGPL-3.0-or-later）发布，不提供任何担保。"),
        QStringLiteral("源代码：https://pelk.org/    许可证全文：/usr/share/doc/pelk/copyright")};
}
} // namespace

void MainWindow::showAbout()
{
    SplashWindow about(this, treeCatalogue().loadPicture());
    about.setClosesOnClick(true);
    // The program's one version, as `pelk --version` prints it, beside the
    // installation's data version.
    about.setVersions(QStringLiteral("pelk " PELK_VERSION), m_statusDataVersion->text());
    about.setNotice(aboutNotice());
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

void MainWindow::closeActiveTab()
{
    // Later: the command may come from a key still on its way to a control
    // of that tab.
    if (BookTab *tab = activeBookTab())
        tab->deleteLater();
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

// F9: the page gains the panel's room; the width comes back with it.
void MainWindow::toggleLeftPanel()
{
    const bool show = !m_ui->panelLeft->isVisible();
    m_ui->panelLeft->setVisible(show);
    m_ui->mnuLeftPanel->setChecked(show);
}
