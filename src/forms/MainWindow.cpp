#include "forms/MainWindow.h"

#include "forms/LinkLabel.h"
#include "forms/ToolBarImages.h"
#include "forms/MessageBox.h"
#include "platform/Paths.h"
#include "tree/TreeBuilder.h"
#include "tree/TreeTab.h"
#include "viewer/BookTab.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QUrl>
#include <stdexcept>

MainWindow::MainWindow(QWidget *owner)
    : WindowBase(owner), treeImages(makeTreeImageList()), InstallDir(executableDir())
{
    setupUi(this);
    mainLayout->setMenuBar(menuBar);
    makeStatusBar();
    makeTabMenu();
    connectCommands();
    watchHiddenToolButtons();

    // The tree tabs share the narrow left panel: a smaller caption lets the
    // usual three or four fit without scrolling.
    QFont treeTabFont = pageLeft->tabBar()->font();
    treeTabFont.setPixelSize(12);
    pageLeft->tabBar()->setFont(treeTabFont);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({269, 1000});
    // The start page is never closed, so its tab shows no close button.
    const auto side = QTabBar::ButtonPosition(
        style()->styleHint(QStyle::SH_TabBar_CloseButtonPosition, nullptr, pageMain->tabBar()));
    if (QWidget *button = pageMain->tabBar()->tabButton(0, side))
        button->hide();
    pageMain->tabBar()->installEventFilter(this);
    pageMain->installEventFilter(this);
    connect(pageMain, &QTabWidget::currentChanged, this, &MainWindow::pageMainChange);
    connect(pageMain, &QTabWidget::tabCloseRequested, this, &MainWindow::pageMainClose);

    FormCreate();

    toolbar->setFixedHeight(42);
    messageBoxHost = new MessageBoxHost(this);
    MessageBox::Instance().setHost(messageBoxHost);
}

MainWindow::~MainWindow() = default;

void MainWindow::FormCreate()
{
    SearchResultTab = BuildTreeTabs(
        pageLeft, &treeImages,
        [this](QTreeWidgetItem *node, std::unique_ptr<BookRecord> book, const QString &path,
               int page) { OpenBook(node, std::move(book), path, page); });
    // Catalogue errors raised while the user works in a tree get the
    // reader's own box, like every other message.
    for (int index = 0; index < pageLeft->count(); ++index)
        if (auto *tab = qobject_cast<TreeTab *>(pageLeft->widget(index)))
            tab->OnError = [](const QString &message) { MessageBox::Instance().ShowError(message); };
}

void MainWindow::makeStatusBar()
{
    statusBar->setFixedHeight(21);
    auto panel = [this](const char *name) {
        auto *label = new QLabel(statusBar);
        label->setObjectName(QLatin1String(name));
        return label;
    };
    statusAppVersion = panel("statusAppVersion");
    statusAppVersion->setText(QStringLiteral(" 主程序版本：2008.11.6 "));
    statusDataVersion = panel("statusDataVersion");
    statusDataVersion->setText(QStringLiteral(" 数据版本：2008.10.9 "));
    statusMessage = panel("statusMessage");
    statusPageInfo = panel("statusPageInfo");
    statusLink = new LinkLabel(statusBar);
    statusLink->setObjectName(QStringLiteral("statusLink"));

    statusBar->addWidget(statusAppVersion);
    statusBar->addWidget(statusDataVersion);
    statusBar->addWidget(statusMessage, 1);
    statusBar->addPermanentWidget(statusPageInfo);
    statusBar->addPermanentWidget(statusLink);
}

void MainWindow::makeTabMenu()
{
    tabMenu = new QMenu(this);
    tabMenu->setObjectName(QStringLiteral("tabMenu"));
    menuCloseTab = tabMenu->addAction(QStringLiteral("关闭当前页(&C)"));
    menuCloseTab->setObjectName(QStringLiteral("menuCloseTab"));
    menuCloseAllTabs = tabMenu->addAction(QStringLiteral("关闭所有(&A)"));
    menuCloseAllTabs->setObjectName(QStringLiteral("menuCloseAllTabs"));
    menuCloseOtherTabs = tabMenu->addAction(QStringLiteral("关闭除此之外的所有页(&O)"));
    menuCloseOtherTabs->setObjectName(QStringLiteral("menuCloseOtherTabs"));
    connect(menuCloseTab, &QAction::triggered, this, &MainWindow::menuCloseTabClick);
    connect(menuCloseAllTabs, &QAction::triggered, this, &MainWindow::menuCloseAllTabsClick);
    connect(menuCloseOtherTabs, &QAction::triggered, this, &MainWindow::menuCloseOtherTabsClick);
}

void MainWindow::connectCommands()
{
    // One handler serves the menu item and the buttons of a command; the
    // images are indexes into smallToolImages (smallToolBar) and largeToolImages
    // (toolbar). A null entry: the command is not on that surface.
    const struct {
        void (MainWindow::*handler)();
        QAction *menuItem;
        QAction *toolBar1Button;
        int toolBar1Image;
        QAction *toolbarButton;
        int toolbarImage;
    } commands[] = {
        {&MainWindow::tbtnSearchClick, mnuSearch, toolSearch, 0, tbtnSearch, 14},
        {&MainWindow::tbtnPrintClick, mnuPrint, toolPrint, 1, tbtnPrint, 0},
        {&MainWindow::exitApplication, actionExit, nullptr, 0, nullptr, 0},
        {&MainWindow::tbtnHandClick, mnuHand, toolHand, 2, tbtnHand, 17},
        {&MainWindow::tbtnSelectClick, mnuSelect, toolSelect, 3, tbtnSelect, 12},
        {&MainWindow::tbtnCopyClick, mnuCopy, toolCopy, 19, tbtnCopy, 13},
        {&MainWindow::tbtnFindClick, mnuFind, toolFind, 20, tbtnFind, 1},
        {&MainWindow::tbtnZoomInClick, mnuZoomIn, toolZoomIn, 18, tbtnZoomIn, 2},
        {&MainWindow::tbtnZoomOutClick, mnuZoomOut, toolZoomOut, 17, tbtnZoomOut, 3},
        {&MainWindow::tbtnFitWindowClick, mnuFitWindow, toolFitWindow, 8, tbtnFitWindow, 4},
        {&MainWindow::tbtnFitWidthClick, mnuFitWidth, toolFitWidth, 9, tbtnFitWidth, 20},
        {&MainWindow::tbtnFirstClick, mnuFirst, toolFirst, 10, tbtnFirst, 6},
        {&MainWindow::tbtnPrevClick, mnuPrev, toolPrev, 11, tbtnPrev, 7},
        {&MainWindow::tbtnNextClick, mnuNext, toolNext, 12, tbtnNext, 8},
        {&MainWindow::tbtnLastClick, mnuLast, toolLast, 13, tbtnLast, 9},
        {&MainWindow::tbtnToPageClick, mnuToPage, toolToPage, 14, tbtnToPage, 10},
        {&MainWindow::closeAllTabs, nullptr, toolCloseAll, 16, nullptr, 0},
        {&MainWindow::tbtnHelpClick, mnuHelp, toolHelp, 15, tbtnHelp, 15},
        {&MainWindow::tbtnAboutClick, mnuAbout, nullptr, 0, tbtnAbout, 16},
    };
    for (const auto &command : commands) {
        for (QAction *action : {command.menuItem, command.toolBar1Button, command.toolbarButton})
            if (action)
                connect(action, &QAction::triggered, this, command.handler);
        if (command.toolBar1Button)
            setButtonImage(command.toolBar1Button, &smallToolImages, command.toolBar1Image);
        if (command.toolbarButton)
            setButtonImage(command.toolbarButton, &largeToolImages, command.toolbarImage);
    }
    // Drag and select, whole page and fit width: one of each pair is down.
    for (const auto &pair : {std::pair{toolHand, toolSelect}, {toolFitWindow, toolFitWidth}}) {
        auto *group = new QActionGroup(this);
        group->addAction(pair.first);
        group->addAction(pair.second);
    }
    shortcutFilter->onShortcut = [this](QKeyEvent *key, bool &handled) {
        handleShortcut(key, handled);
    };
}

void MainWindow::watchHiddenToolButtons()
{
    for (QAction *button : toolbar->actions())
        if (QWidget *widget = toolbar->widgetForAction(button); widget && !button->isSeparator())
            widget->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    const bool onTabStrip = watched == pageMain->tabBar() || watched == pageMain;
    if (onTabStrip && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint tabBarPos =
            pageMain->tabBar()->mapFromGlobal(mouse->globalPosition().toPoint());
        // Clicks on pageMain itself count only on the strip beside the tabs.
        if (watched == pageMain->tabBar() || tabBarPos.y() < pageMain->tabBar()->height())
            pageMainMouseUp(mouse, tabBarPos);
    }
    if (watched->parent() == toolbar) {
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
            QAction *button = static_cast<QToolButton *>(watched)->defaultAction();
            if (event->type() == QEvent::Enter)
                toolButtonMouseEnter(button);
            else
                toolButtonMouseLeave(button);
        }
    }
    return WindowBase::eventFilter(watched, event);
}

void MainWindow::showEvent(QShowEvent *event)
{
    WindowBase::showEvent(event);
    if (!startPageShown) {
        startPageShown = true;
        FormShow();
    }
}

void MainWindow::FormShow()
{
    if (startPageBrowser)
        startPageBrowser->setSource(
            QUrl::fromLocalFile(InstallDir + QStringLiteral("/splash/index.html")));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    FormCloseQuery();
    WindowBase::closeEvent(event);
}

// Workspace pages go first (the start page with them), then the tree tabs.
void MainWindow::FormCloseQuery()
{
    for (int i = pageMain->count() - 1; i >= 0; --i)
        delete pageMain->widget(i);
    for (int i = pageLeft->count() - 1; i >= 0; --i)
        delete pageLeft->widget(i);
    SearchResultTab = nullptr;
    tabStart = nullptr;
    startPageBrowser = nullptr;
}

QString MainWindow::documentToShow(const QString &fileName) const
{
    const QString dataDir = InstallDir + QStringLiteral("/data");
    if (!fileName.isEmpty()) {
        if (QFileInfo(fileName).isFile())
            return fileName;
        if (const auto found = findFileIgnoringCase(dataDir, fileName))
            return *found;
    }
    if (const auto fallback = findFileIgnoringCase(dataDir, dataDir + QStringLiteral("/default")))
        return *fallback;
    return {};
}

BookTab *MainWindow::openTabOf(qint32 bookID) const
{
    for (int i = 0; i < pageMain->count(); ++i) {
        auto *tab = qobject_cast<BookTab *>(pageMain->widget(i));
        if (tab && tab->bookData() && tab->bookData()->ID == bookID)
            return tab;
    }
    return nullptr;
}

BookTab *MainWindow::newBookTab(const QString &caption)
{
    auto *tab = new BookTab(this);
    tab->setWindowTitle(caption);
    tab->OnPageChanged = [this](QObject *sender) { UpdatePageInfo(sender); };
    tab->OnWorkModeChanged = [this](QObject *sender) { BookWorkModeChanged(sender); };
    // Scrolling to another page shows it in the status bar too.
    tab->OnPageShown = [this](QObject *sender) {
        if (sender == ActiveBookTab())
            UpdatePageInfo(sender);
    };
    connect(tab, &BookTab::informationMessage, this,
            [](const QString &text) { MessageBox::Instance().ShowInfo(text); });
    connect(tab, &BookTab::errorMessage, this,
            [](const QString &text) { MessageBox::Instance().ShowError(text); });
    tab->attachTo(pageMain);
    return tab;
}

void MainWindow::OpenBook(QTreeWidgetItem *node, std::unique_ptr<BookRecord> book, QString fileName,
                         int page)
{
    if (!book)
        return;
    if (pageMain->count() > MaxWorkspacePages) {
        MessageBox::Instance().ShowInfo(
            QStringLiteral("您打开的标准太多了，为保证程序性能，建议先关闭不用的标准！"));
        return;
    }
    BookTab *tab = openTabOf(book->ID);
    if (tab) {
        pageMain->setCurrentWidget(tab);
    } else {
        const QString document = documentToShow(fileName);
        if (document.isEmpty()) {
            MessageBox::Instance().ShowError(fileName + QStringLiteral("不存在！"));
            return;
        }
        tab = newBookTab(book->Name);
        try {
            tab->openFile(document);
        } catch (const std::exception &error) {
            // A document that cannot be read leaves no empty tab behind.
            delete tab;
            MessageBox::Instance().ShowError(QString::fromUtf8(error.what()));
            return;
        }
    }
    tab->setBookData(std::move(book));
    tab->setPageNumber(page);
    if (node && pageLeft->currentWidget() == SearchResultTab && SearchResultTab)
        if (const TreeNodeRecord *data = nodeData(node); data && data->TreeNodeTypeID == 2)
            tab->markKeyword(data->Keywords);
}

void MainWindow::UpdatePageInfo(QObject *sender)
{
    if (auto *tab = qobject_cast<BookTab *>(sender)) {
        statusPageInfo->setText(
            QStringLiteral("第%1页/共%2页").arg(tab->pageNumber()).arg(tab->pageCount()));
        UpdateToolButtons();
    } else {
        statusPageInfo->clear();
    }
}

void MainWindow::BookWorkModeChanged(QObject *)
{
    UpdateToolButtons();
}

void MainWindow::UpdateToolButtons()
{
    const BookTab *tab = ActiveBookTab();
    if (!tab)
        return;
    switch (tab->workMode()) {
    case PageView::WorkMode::Drag:
        toolHand->setChecked(true);
        setButtonImage(tbtnHand, &largeToolImages, 17);
        setButtonImage(tbtnSelect, &largeToolImages, 12);
        break;
    case PageView::WorkMode::Select:
        toolSelect->setChecked(true);
        setButtonImage(tbtnHand, &largeToolImages, 11);
        setButtonImage(tbtnSelect, &largeToolImages, 18);
        break;
    }
    switch (tab->zoomMode()) {
    case PageView::ZoomMode::WholePage:
        toolFitWindow->setChecked(true);
        setButtonImage(tbtnFitWindow, &largeToolImages, 19);
        setButtonImage(tbtnFitWidth, &largeToolImages, 5);
        break;
    case PageView::ZoomMode::FitWidth:
        toolFitWidth->setChecked(true);
        setButtonImage(tbtnFitWindow, &largeToolImages, 4);
        setButtonImage(tbtnFitWidth, &largeToolImages, 20);
        break;
    case PageView::ZoomMode::Custom:
        break;
    }
}

BookTab *MainWindow::ActiveBookTab() const
{
    return qobject_cast<BookTab *>(pageMain->currentWidget());
}

void MainWindow::pageMainChange(int)
{
    UpdatePageInfo(pageMain->currentWidget());
}

void MainWindow::pageMainClose(int index)
{
    QWidget *page = pageMain->widget(index);
    if (!page || page->property("Tag").toInt() == kStartPageTag)
        return;
    delete page;
}

void MainWindow::pageMainMouseUp(QMouseEvent *event, const QPoint &tabBarPos)
{
    if (event->button() != Qt::RightButton)
        return;
    const int index = pageMain->tabBar()->tabAt(tabBarPos);
    PopupTab = index < 0 ? nullptr : qobject_cast<BookTab *>(pageMain->widget(index));
    tabMenu->popup(event->globalPosition().toPoint());
}

void MainWindow::menuCloseTabClick()
{
    if (PopupTab) {
        delete PopupTab.data();
        PopupTab = nullptr;
    }
}

void MainWindow::closeBookTabs(const BookTab *keep)
{
    for (int i = pageMain->count() - 1; i >= 0; --i) {
        auto *tab = qobject_cast<BookTab *>(pageMain->widget(i));
        if (tab && tab != keep)
            delete tab;
    }
}

void MainWindow::menuCloseAllTabsClick()
{
    closeBookTabs(nullptr);
    PopupTab = nullptr;
}

void MainWindow::menuCloseOtherTabsClick()
{
    closeBookTabs(PopupTab);
}
