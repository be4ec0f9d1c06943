/*
 * Builds and drives the reader's main window: tree tabs on the left, a workspace of book tabs
 * beside them, menus, two toolbars and a status bar. The constructor wires these up in order, and
 * FormCreate builds the tree tabs, whose open callback leads to OpenBook. OpenBook reuses the tab
 * already showing a book or creates one. Each book tab reports page and mode changes back, so the
 * status bar and toolbar buttons follow the active tab. A right click on the tab strip sets
 * PopupTab, which the close commands of the pop-up menu act on.
 */
#include "forms/MainForm.h"

#include "forms/LinkLabel.h"
#include "forms/ToolBarImages.h"
#include "forms/Unit_MsgBox.h"
#include "platform/Paths.h"
#include "tree/Unit_TreeBuilder.h"
#include "tree/Unit_TreeTab.h"
#include "viewer/Unit_BookTab.h"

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

TFormMain::TFormMain(QWidget *owner)
    : TFormBase(owner), ImageList1(makeTreeImageList()), InstallDir(executableDir())
{
    // setupUi must run first, because every later step uses widgets it creates.
    setupUi(this);
    mainLayout->setMenuBar(MainMenu1);
    makeStatusBar();
    makeTabMenu();
    connectCommands();
    // This walks the toolbar's actions, so it needs the toolbar that setupUi built.
    watchHiddenToolButtons();

    // The tree tabs share the narrow left panel: a smaller caption lets the
    // usual three or four fit without scrolling.
    QFont treeTabFont = pageLeft->tabBar()->font();
    treeTabFont.setPixelSize(12);
    pageLeft->tabBar()->setFont(treeTabFont);
    spSkinSplitter1->setStretchFactor(1, 1);
    // These are the starting widths of the left panel and the workspace. Stretch factor 1 on the
    // workspace gives it all extra width when the window grows.
    spSkinSplitter1->setSizes({269, 1000});
    // The start page is never closed, so its tab shows no close button.
    const auto side = QTabBar::ButtonPosition(
        style()->styleHint(QStyle::SH_TabBar_CloseButtonPosition, nullptr, pageMain->tabBar()));
    // tabButton returns null when the style puts no button on that side, hence the check.
    if (QWidget *button = pageMain->tabBar()->tabButton(0, side))
        button->hide();
    // Both widgets are filtered: a click on the bar reaches tabBar, while a click on the empty
    // strip beside the tabs reaches pageMain.
    pageMain->tabBar()->installEventFilter(this);
    pageMain->installEventFilter(this);
    connect(pageMain, &QTabWidget::currentChanged, this, &TFormMain::pageMainChange);
    connect(pageMain, &QTabWidget::tabCloseRequested, this, &TFormMain::pageMainClose);

    FormCreate();

    toolbar->setFixedHeight(42);
    spSkinMessage1 = new TSkinMessage(this);
    TMsgBox::Instance().SetSkinMessage(spSkinMessage1);
}

TFormMain::~TFormMain() = default;

void TFormMain::FormCreate()
{
    // The returned search-results tab is kept so that OpenBook can tell when an opened book should
    // also search the node's keywords.
    SearchResultTab = BuildTreeTabs(
        pageLeft, &ImageList1,
        [this](QTreeWidgetItem *node, std::unique_ptr<TBookData> book, const QString &path,
               int page) { OpenBook(node, std::move(book), path, page); });
    // Catalogue errors raised while the user works in a tree get the
    // reader's own box, like every other message.
    for (int index = 0; index < pageLeft->count(); ++index)
        if (auto *tab = qobject_cast<TTreeTab *>(pageLeft->widget(index)))
            tab->OnError = [](const QString &message) { TMsgBox::Instance().ShowError(message); };
}

void TFormMain::makeStatusBar()
{
    spSkinStatusBar1->setFixedHeight(21);
    // Each panel is parented to the status bar and named, so it can be found by its object name.
    auto panel = [this](const char *name) {
        auto *label = new QLabel(spSkinStatusBar1);
        label->setObjectName(QLatin1String(name));
        return label;
    };
    spSkinStatusPanelAppVersion = panel("spSkinStatusPanelAppVersion");
    spSkinStatusPanelAppVersion->setText(QStringLiteral(" 主程序版本：2008.11.6 "));
    spSkinStatusPanelDataVersion = panel("spSkinStatusPanelDataVersion");
    spSkinStatusPanelDataVersion->setText(QStringLiteral(" 数据版本：2008.10.9 "));
    spSkinStatusPanelMsg = panel("spSkinStatusPanelMsg");
    spSkinStatusPanelPageInfo = panel("spSkinStatusPanelPageInfo");
    spSkinLinkLabel1 = new TLinkLabel(spSkinStatusBar1);
    spSkinLinkLabel1->setObjectName(QStringLiteral("spSkinLinkLabel1"));

    spSkinStatusBar1->addWidget(spSkinStatusPanelAppVersion);
    spSkinStatusBar1->addWidget(spSkinStatusPanelDataVersion);
    // Stretch 1 gives the message panel the spare width. Permanent widgets stay at the right end.
    spSkinStatusBar1->addWidget(spSkinStatusPanelMsg, 1);
    spSkinStatusBar1->addPermanentWidget(spSkinStatusPanelPageInfo);
    spSkinStatusBar1->addPermanentWidget(spSkinLinkLabel1);
}

void TFormMain::makeTabMenu()
{
    spSkinPopupMenu1 = new QMenu(this);
    spSkinPopupMenu1->setObjectName(QStringLiteral("spSkinPopupMenu1"));
    menuCloseTab = spSkinPopupMenu1->addAction(QStringLiteral("关闭当前页(&C)"));
    menuCloseTab->setObjectName(QStringLiteral("menuCloseTab"));
    menuCloseAllTabs = spSkinPopupMenu1->addAction(QStringLiteral("关闭所有(&A)"));
    menuCloseAllTabs->setObjectName(QStringLiteral("menuCloseAllTabs"));
    menuCloseOtherTabs = spSkinPopupMenu1->addAction(QStringLiteral("关闭除此之外的所有页(&O)"));
    menuCloseOtherTabs->setObjectName(QStringLiteral("menuCloseOtherTabs"));
    connect(menuCloseTab, &QAction::triggered, this, &TFormMain::menuCloseTabClick);
    connect(menuCloseAllTabs, &QAction::triggered, this, &TFormMain::menuCloseAllTabsClick);
    connect(menuCloseOtherTabs, &QAction::triggered, this, &TFormMain::menuCloseOtherTabsClick);
}

void TFormMain::connectCommands()
{
    // One handler serves the menu item and the buttons of a command; the
    // images are indexes into ImageList2 (ToolBar1) and spPngImageList1
    // (toolbar). A null entry: the command is not on that surface.
    const struct {
        // The handler is connected to every non-null action of the row.
        void (TFormMain::*handler)();
        QAction *menuItem;
        QAction *toolBar1Button;
        int toolBar1Image;
        QAction *toolbarButton;
        int toolbarImage;
    } commands[] = {
        {&TFormMain::tbtnSearchClick, mnuSearch, ToolButton1, 0, tbtnSearch, 14},
        {&TFormMain::tbtnPrintClick, mnuPrint, ToolButton2, 1, tbtnPrint, 0},
        {&TFormMain::X1Click, X1, nullptr, 0, nullptr, 0},
        {&TFormMain::tbtnHandClick, mnuHand, ToolButton3, 2, tbtnHand, 17},
        {&TFormMain::tbtnSelectClick, mnuSelect, ToolButton4, 3, tbtnSelect, 12},
        {&TFormMain::tbtnCopyClick, mnuCopy, ToolButton5, 19, tbtnCopy, 13},
        {&TFormMain::tbtnFindClick, mnuFind, ToolButton6, 20, tbtnFind, 1},
        {&TFormMain::tbtnZoomInClick, mnuZoomIn, ToolButton7, 18, tbtnZoomIn, 2},
        {&TFormMain::tbtnZoomOutClick, mnuZoomOut, ToolButton8, 17, tbtnZoomOut, 3},
        {&TFormMain::tbtnFitWindowClick, mnuFitWindow, ToolButton9, 8, tbtnFitWindow, 4},
        {&TFormMain::tbtnFitWidthClick, mnuFitWidth, ToolButton10, 9, tbtnFitWidth, 20},
        {&TFormMain::tbtnFirstClick, mnuFirst, ToolButton11, 10, tbtnFirst, 6},
        {&TFormMain::tbtnPrevClick, mnuPrev, ToolButton12, 11, tbtnPrev, 7},
        {&TFormMain::tbtnNextClick, mnuNext, ToolButton13, 12, tbtnNext, 8},
        {&TFormMain::tbtnLastClick, mnuLast, ToolButton14, 13, tbtnLast, 9},
        {&TFormMain::tbtnToPageClick, mnuToPage, ToolButton15, 14, tbtnToPage, 10},
        {&TFormMain::ToolButton17Click, nullptr, ToolButton17, 16, nullptr, 0},
        {&TFormMain::tbtnHelpClick, mnuHelp, ToolButton16, 15, tbtnHelp, 15},
        {&TFormMain::tbtnAboutClick, mnuAbout, nullptr, 0, tbtnAbout, 16},
    };
    // One handler can serve up to three actions. Search, for example, is reached from mnuSearch,
    // ToolButton1 and tbtnSearch.
    for (const auto &command : commands) {
        for (QAction *action : {command.menuItem, command.toolBar1Button, command.toolbarButton})
            if (action)
                connect(action, &QAction::triggered, this, command.handler);
        if (command.toolBar1Button)
            setButtonImage(command.toolBar1Button, &ImageList2, command.toolBar1Image);
        if (command.toolbarButton)
            setButtonImage(command.toolbarButton, &spPngImageList1, command.toolbarImage);
    }
    // Drag and select, whole page and fit width: one of each pair is down.
    for (const auto &pair : {std::pair{ToolButton3, ToolButton4}, {ToolButton9, ToolButton10}}) {
        // A QActionGroup is exclusive by default, so checking one button unchecks its partner.
        // UpdateToolButtons relies on this when it checks ToolButton3, ToolButton4, ToolButton9 or
        // ToolButton10.
        auto *group = new QActionGroup(this);
        group->addAction(pair.first);
        group->addAction(pair.second);
    }
    // The handler sets handled to tell the caller whether it took the key.
    ApplicationEvents2->OnShortCut = [this](QKeyEvent *key, bool &handled) {
        ApplicationEvents2ShortCut(key, handled);
    };
}

void TFormMain::watchHiddenToolButtons()
{
    // Each button widget of the toolbar gets this window's filter, so its Enter and Leave events
    // reach eventFilter.
    for (QAction *button : toolbar->actions())
        if (QWidget *widget = toolbar->widgetForAction(button); widget && !button->isSeparator())
            widget->installEventFilter(this);
}

bool TFormMain::eventFilter(QObject *watched, QEvent *event)
{
    const bool onTabStrip = watched == pageMain->tabBar() || watched == pageMain;
    if (onTabStrip && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The point is mapped from the global position into tab-bar coordinates, so tabAt works
        // whichever of the two widgets got the event.
        const QPoint tabBarPos =
            pageMain->tabBar()->mapFromGlobal(mouse->globalPosition().toPoint());
        // Clicks on pageMain itself count only on the strip beside the tabs.
        if (watched == pageMain->tabBar() || tabBarPos.y() < pageMain->tabBar()->height())
            pageMainMouseUp(mouse, tabBarPos);
    }
    // Events of the toolbar's button widgets report the pointer entering and leaving the button's
    // action.
    if (watched->parent() == toolbar) {
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
            QAction *button = static_cast<QToolButton *>(watched)->defaultAction();
            if (event->type() == QEvent::Enter)
                toolButtonMouseEnter(button);
            else
                toolButtonMouseLeave(button);
        }
    }
    // Nothing is consumed here: every event goes on to the base filter.
    return TFormBase::eventFilter(watched, event);
}

void TFormMain::showEvent(QShowEvent *event)
{
    TFormBase::showEvent(event);
    // showEvent runs each time the window is shown. The flag loads the start page only the first
    // time.
    if (!startPageShown) {
        startPageShown = true;
        FormShow();
    }
}

void TFormMain::FormShow()
{
    // CppWebBrowser1 is null once FormCloseQuery has run. The splash page is looked for under the
    // executable's folder.
    if (CppWebBrowser1)
        CppWebBrowser1->setSource(
            QUrl::fromLocalFile(InstallDir + QStringLiteral("/splash/index.html")));
}

void TFormMain::closeEvent(QCloseEvent *event)
{
    // The pages are deleted before the base class handles the close.
    FormCloseQuery();
    TFormBase::closeEvent(event);
}

// Workspace pages go first (the start page with them), then the tree tabs.
void TFormMain::FormCloseQuery()
{
    // The loops run from the back, so deleting a page, which also removes its tab, leaves the
    // lower indexes valid.
    for (int i = pageMain->count() - 1; i >= 0; --i)
        delete pageMain->widget(i);
    for (int i = pageLeft->count() - 1; i >= 0; --i)
        delete pageLeft->widget(i);
    // These members pointed at widgets that were just deleted, so they are cleared and later
    // checks see null.
    SearchResultTab = nullptr;
    tabStart = nullptr;
    CppWebBrowser1 = nullptr;
}

QString TFormMain::documentToShow(const QString &fileName) const
{
    // The lookup order is: the path as given when it is an existing file, then a case-insensitive
    // match under data, then data/default. Empty means none of them was found.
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

TBookViewTab *TFormMain::openTabOf(qint32 bookID) const
{
    for (int i = 0; i < pageMain->count(); ++i) {
        auto *tab = qobject_cast<TBookViewTab *>(pageMain->widget(i));
        // qobject_cast gives null for pages that are not book tabs, and a book tab without book
        // data never matches.
        if (tab && tab->FBookData && tab->FBookData->ID == bookID)
            return tab;
    }
    return nullptr;
}

TBookViewTab *TFormMain::newBookTab(const QString &caption)
{
    auto *tab = new TBookViewTab(this);
    tab->setWindowTitle(caption);
    tab->OnPageChanged = [this](QObject *sender) { UpdatePageInfo(sender); };
    tab->OnWorkModeChanged = [this](QObject *sender) { BookWorkModeChanged(sender); };
    // Scrolling to another page shows it in the status bar too.
    tab->OnPageShown = [this](QObject *sender) {
        // Only the active tab writes to the status bar; scrolling in a background tab leaves it
        // alone.
        if (sender == ActiveBookTab())
            UpdatePageInfo(sender);
    };
    tab->AttachTo(pageMain);
    return tab;
}

void TFormMain::OpenBook(QTreeWidgetItem *node, std::unique_ptr<TBookData> book, QString fileName,
                         int page)
{
    if (!book)
        return;
    // The count includes every workspace page, not only book tabs.
    if (pageMain->count() > MaxWorkspacePages) {
        TMsgBox::Instance().ShowInfo(
            QStringLiteral("您打开的标准太多了，为保证程序性能，建议先关闭不用的标准！"));
        return;
    }
    TBookViewTab *tab = openTabOf(book->ID);
    if (tab) {
        // A book that is already open keeps its document. Only its old data is dropped, and the
        // new data is set below.
        tab->FBookData.reset();
        pageMain->setCurrentWidget(tab);
    } else {
        // A document is resolved only when a new tab is needed.
        const QString document = documentToShow(fileName);
        if (document.isEmpty()) {
            TMsgBox::Instance().ShowError(fileName + QStringLiteral("不存在！"));
            return;
        }
        tab = newBookTab(book->Name);
        try {
            tab->OpenFile(document);
        } catch (const std::exception &error) {
            // A document that cannot be read leaves no empty tab behind.
            delete tab;
            TMsgBox::Instance().ShowError(QString::fromUtf8(error.what()));
            return;
        }
    }
    // Both paths end here, so a reused tab and a new one alike get the book data and the page.
    tab->SetBookData(std::move(book));
    tab->SetPageNo(page);
    // The keyword search runs only when the search-results tab is current and the node's
    // TreeNodeTypeID is 2.
    if (node && pageLeft->currentWidget() == SearchResultTab && SearchResultTab)
        if (const TTreeNodeData *data = nodeData(node); data && data->TreeNodeTypeID == 2)
            tab->SearchKeyword(data->Keywords);
}

void TFormMain::UpdatePageInfo(QObject *sender)
{
    // A book tab shows something like "第3页/共120页". Any other current widget, such as the start
    // page, clears the panel.
    if (auto *tab = qobject_cast<TBookViewTab *>(sender)) {
        spSkinStatusPanelPageInfo->setText(
            QStringLiteral("第%1页/共%2页").arg(tab->PageNo()).arg(tab->PageCount()));
        UpdateToolButtons();
    } else {
        spSkinStatusPanelPageInfo->clear();
    }
}

void TFormMain::BookWorkModeChanged(QObject *)
{
    UpdateToolButtons();
}

void TFormMain::UpdateToolButtons()
{
    // With no active book tab, the buttons keep whatever state they had.
    const TBookViewTab *tab = ActiveBookTab();
    if (!tab)
        return;
    // Work mode 0 checks ToolButton3 and mode 1 checks ToolButton4. Each case also swaps the
    // images of the matching pair on toolbar, and any other mode changes nothing.
    switch (tab->WorkMode()) {
    case 0:
        ToolButton3->setChecked(true);
        setButtonImage(tbtnHand, &spPngImageList1, 17);
        setButtonImage(tbtnSelect, &spPngImageList1, 12);
        break;
    case 1:
        ToolButton4->setChecked(true);
        setButtonImage(tbtnHand, &spPngImageList1, 11);
        setButtonImage(tbtnSelect, &spPngImageList1, 18);
        break;
    }
    // Zoom mode 0 checks ToolButton9 and mode 2 checks ToolButton10. Any other value leaves both
    // pairs of buttons unchanged.
    switch (tab->ZoomMode()) {
    case 0:
        ToolButton9->setChecked(true);
        setButtonImage(tbtnFitWindow, &spPngImageList1, 19);
        setButtonImage(tbtnFitWidth, &spPngImageList1, 5);
        break;
    case 2:
        ToolButton10->setChecked(true);
        setButtonImage(tbtnFitWindow, &spPngImageList1, 4);
        setButtonImage(tbtnFitWidth, &spPngImageList1, 20);
        break;
    }
}

TBookViewTab *TFormMain::ActiveBookTab() const
{
    return qobject_cast<TBookViewTab *>(pageMain->currentWidget());
}

void TFormMain::pageMainChange(int)
{
    UpdatePageInfo(pageMain->currentWidget());
}

void TFormMain::pageMainClose(int index)
{
    QWidget *page = pageMain->widget(index);
    // The start page is recognised by its Tag property and is never deleted. An index with no
    // widget does nothing.
    if (!page || page->property("Tag").toInt() == StartPageTag)
        return;
    delete page;
}

void TFormMain::pageMainMouseUp(QMouseEvent *event, const QPoint &tabBarPos)
{
    if (event->button() != Qt::RightButton)
        return;
    // tabAt returns -1 off any tab. PopupTab is then null, so the menu still opens but 关闭当前页 does
    // nothing.
    const int index = pageMain->tabBar()->tabAt(tabBarPos);
    // qobject_cast leaves PopupTab null for a page that is not a book tab, so the close commands
    // never delete the start page.
    PopupTab = index < 0 ? nullptr : qobject_cast<TBookViewTab *>(pageMain->widget(index));
    spSkinPopupMenu1->popup(event->globalPosition().toPoint());
}

void TFormMain::menuCloseTabClick()
{
    if (PopupTab) {
        // Deleting the widget also removes its tab from pageMain.
        delete PopupTab.data();
        PopupTab = nullptr;
    }
}

void TFormMain::closeBookTabs(const TBookViewTab *keep)
{
    // Going from the back keeps the remaining indexes valid as tabs are deleted, and pages that
    // are not book tabs stay.
    for (int i = pageMain->count() - 1; i >= 0; --i) {
        auto *tab = qobject_cast<TBookViewTab *>(pageMain->widget(i));
        if (tab && tab != keep)
            delete tab;
    }
}

void TFormMain::menuCloseAllTabsClick()
{
    closeBookTabs(nullptr);
    // PopupTab's own tab was deleted along with the others, so the pointer is cleared.
    PopupTab = nullptr;
}

void TFormMain::menuCloseOtherTabsClick()
{
    // When PopupTab is null, because the right click was off any book tab, every book tab is
    // closed.
    closeBookTabs(PopupTab);
}
