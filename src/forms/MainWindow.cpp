// The main window's parts and its workspace: the standards opened into tabs,
// the page shown in the status bar, and the order in which it all goes on
// close. The commands live in MainWindowCommands.cpp.
#include "forms/MainWindow.h"
#include "forms/ZoomBox.h"

#include "catalogue/BookProvider.h"
#include "catalogue/Branding.h"
#include "catalogue/Catalogue.h"
#include "catalogue/Database.h"
#include "catalogue/StandardStatus.h"
#include "forms/LinkLabel.h"
#include "forms/MessageBox.h"
#include "platform/Installation.h"
#include "platform/Paths.h"
#include "platform/ReadingHistory.h"
#include "platform/ShownText.h"
#include "platform/UserSettings.h"
#include "tree/TreeBuilder.h"
#include "tree/TreeCatalogue.h"
#include "tree/TreeTab.h"
#include "ui_MainWindow.h"
#include "viewer/BookTab.h"

#include <QCloseEvent>
#include <QDate>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <stdexcept>

namespace
{

// The most pages the workspace may hold (the start page counts) before a
// standard is opened; one more is refused.
constexpr int kMaxWorkspacePages = 40;

// The most characters of a branding text the title and status bar show.
constexpr qsizetype kMaxTitleChars = 256;
constexpr qsizetype kMaxStatusChars = 64;

constexpr int kLeftPanelWidth = 269;
const QString kLeftPanelWidthKey = QStringLiteral("window/leftPanelWidth");

} // namespace

MainWindow::MainWindow(QWidget *owner)
    : WindowBase(owner), m_ui(std::make_unique<Ui::MainWindow>()),
      m_treeImages(makeTreeImageList()), m_installDir(currentInstallation())
{
    m_ui->setupUi(this);
    m_ui->mainLayout->setMenuBar(m_ui->menuBar);
    makeStatusBar();
    makeTabMenu();
    connectCommands();
    showKeysInMenus();
    makeSessionOption();
    shortcutFilter()->onShortcut = [this](QKeyEvent *key, bool &handled) {
        handleShortcut(key, handled);
    };
    watchHiddenToolButtons();
    watchSideButtons();

    // The tree tabs share the narrow left panel: a smaller caption lets the
    // usual three or four fit without scrolling.
    QFont treeTabFont = m_ui->pageLeft->tabBar()->font();
    treeTabFont.setPixelSize(12);
    m_ui->pageLeft->tabBar()->setFont(treeTabFont);
    m_ui->splitter->setStretchFactor(1, 1);
    restoreLeftPanelWidth();
    connect(m_ui->splitter, &QSplitter::splitterMoved, this, &MainWindow::rememberLeftPanelWidth);
    // The start page is never closed, so its tab shows no close button.
    QTabBar *tabStrip = m_ui->pageMain->tabBar();
    const auto side = QTabBar::ButtonPosition(
        style()->styleHint(QStyle::SH_TabBar_CloseButtonPosition, nullptr, tabStrip));
    if (QWidget *button = tabStrip->tabButton(0, side))
        button->hide();
    tabStrip->setMovable(true);
    tabStrip->installEventFilter(this);
    m_ui->pageMain->installEventFilter(this);
    connect(m_ui->pageMain, &QTabWidget::currentChanged, this, &MainWindow::activePageChanged);
    connect(m_ui->pageMain, &QTabWidget::tabCloseRequested, this, &MainWindow::closeWorkspacePage);

    makeTreeTabs();
    updateCommandStates();

    m_ui->toolbar->setFixedHeight(42);
    // Draws every message box of the program.
    MessageBox::instance().setHost(new MessageBoxHost(this));
}

MainWindow::~MainWindow()
{
    // The base class closes the window, and the zoom box, losing the focus,
    // reports its text then: nothing of this window may answer it any more.
    if (m_zoomBox)
        disconnect(m_zoomBox, nullptr, this, nullptr);
}

void MainWindow::makeTreeTabs()
{
    m_searchResultTab = buildTreeTabs(
        m_ui->pageLeft, &m_treeImages,
        [this](QTreeWidgetItem *node, std::unique_ptr<BookRecord> book, const QString &path,
               int page) { openBook(node, std::move(book), path, page); });
    // Catalogue errors raised while the user works in a tree get the
    // reader's own box, like every other message.
    for (int index = 0; index < m_ui->pageLeft->count(); ++index)
        if (auto *tab = qobject_cast<TreeTab *>(m_ui->pageLeft->widget(index)))
            tab->setOnError(
                [](const QString &message) { MessageBox::instance().showError(message); });
    makeBookmarkTab();
}

void MainWindow::restoreLeftPanelWidth()
{
    const int width = userSetting(kLeftPanelWidthKey, kLeftPanelWidth).toInt();
    m_ui->splitter->setSizes({width > 0 ? width : kLeftPanelWidth, 1000});
}

void MainWindow::rememberLeftPanelWidth()
{
    if (m_ui->panelLeft->isVisible())
        setUserSetting(kLeftPanelWidthKey, m_ui->splitter->sizes().value(0));
}

void MainWindow::makeStatusBar()
{
    QStatusBar *bar = m_ui->statusBar;
    bar->setFixedHeight(21);
    auto panel = [bar](const char *name) {
        auto *label = new QLabel(bar);
        label->setObjectName(QLatin1String(name));
        label->setTextFormat(Qt::PlainText); // the branding's texts read literally
        return label;
    };
    m_statusAppVersion = panel("statusAppVersion");
    m_statusAppVersion->setText(QStringLiteral(" 主程序版本：2008.11.6 "));
    m_statusDataVersion = panel("statusDataVersion");
    m_statusDataVersion->setText(QStringLiteral(" 数据版本：2008.10.9 "));
    m_statusMessage = panel("statusMessage");
    m_statusPageInfo = panel("statusPageInfo");
    m_statusLink = new LinkLabel(bar);
    m_statusLink->setObjectName(QStringLiteral("statusLink"));

    bar->addWidget(m_statusAppVersion);
    bar->addWidget(m_statusDataVersion);
    bar->addWidget(m_statusMessage, 1);
    bar->addPermanentWidget(m_statusPageInfo);
    bar->addPermanentWidget(m_statusLink);
}

// Every assignment is made: an item the branding file lacks leaves an empty
// text.
void MainWindow::setBranding(const BrandingTexts &branding)
{
    m_appTitle = shortenedText(branding.title, kMaxTitleChars);
    updateTitle();
    // A long item would push the others out of the status bar.
    m_statusAppVersion->setText(shortenedText(branding.appVersion, kMaxStatusChars));
    m_statusDataVersion->setText(shortenedText(branding.dataVersion, kMaxStatusChars));
    m_statusLink->setText(shortenedText(branding.linkText, kMaxStatusChars));
    m_statusLink->setUrl(branding.linkUrl);
    m_statusLink->setToolTip(plainToolTip(branding.linkUrl));
}

void MainWindow::watchHiddenToolButtons()
{
    for (QAction *button : m_ui->toolbar->actions())
        if (QWidget *widget = m_ui->toolbar->widgetForAction(button);
            widget && !button->isSeparator())
            widget->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    QTabBar *tabStrip = m_ui->pageMain->tabBar();
    const bool onTabStrip = watched == tabStrip || watched == m_ui->pageMain;
    if (onTabStrip && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint tabBarPos = tabStrip->mapFromGlobal(mouse->globalPosition().toPoint());
        // Clicks on the tab widget itself count only on the strip beside the tabs.
        if (watched == tabStrip || tabBarPos.y() < tabStrip->height()) {
            showTabMenu(mouse, tabBarPos);
            // On the tab strip only: the release then goes on to the tab widget.
            if (mouse->button() == Qt::MiddleButton && watched == tabStrip)
                closeWorkspacePage(tabStrip->tabAt(tabBarPos));
            if (mouse->button() == Qt::LeftButton)
                QMetaObject::invokeMethod(this, &MainWindow::keepStartPageFirst,
                                          Qt::QueuedConnection);
        }
    }
    if (watched->parent() == m_ui->toolbar) {
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
            QAction *button = static_cast<QToolButton *>(watched)->defaultAction();
            if (event->type() == QEvent::Enter)
                showHintInTitle(button);
            else
                restoreTitle();
        }
    }
    return WindowBase::eventFilter(watched, event);
}

void MainWindow::showHintInTitle(QAction *button)
{
    if (button)
        setWindowTitle(m_appTitle + QStringLiteral("  —  ") + button->toolTip());
}

void MainWindow::restoreTitle()
{
    updateTitle();
}

// The standard shown names the window, as in every reader: "name — title".
void MainWindow::updateTitle()
{
    const BookTab *tab = activeBookTab();
    if (tab && tab->bookData() && !tab->bookData()->Name.isEmpty())
        setWindowTitle(shortenedText(captionOf(*tab), kMaxTitleChars) + QStringLiteral(" — ") +
                       m_appTitle);
    else
        setWindowTitle(m_appTitle);
}

void MainWindow::showEvent(QShowEvent *event)
{
    WindowBase::showEvent(event);
    if (!m_startPageShown) {
        m_startPageShown = true;
        showStartPage();
        QMetaObject::invokeMethod(this, &MainWindow::restoreSession, Qt::QueuedConnection);
    }
}

void MainWindow::saveHistory()
{
    history().save();
    showRecentReading();
}

ReadingHistory &MainWindow::history()
{
    if (!m_history)
        m_history = std::make_unique<ReadingHistory>(ReadingHistory::fileFor(m_installDir));
    return *m_history;
}

void MainWindow::rememberPlace(const BookTab *tab)
{
    if (!tab || !tab->bookData() || tab->isOpening())
        return;
    history().remember(tab->bookData()->ID, placeShownBy(*tab->pageView()));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    for (int i = 0; i < m_ui->pageMain->count(); ++i)
        rememberPlace(qobject_cast<BookTab *>(m_ui->pageMain->widget(i)));
    if (m_history)
        m_history->save();
    saveSession();
    freePages();
    WindowBase::closeEvent(event);
}

// Workspace pages go first (the start page with them), then the tree tabs.
void MainWindow::freePages()
{
    for (int i = m_ui->pageMain->count() - 1; i >= 0; --i)
        delete m_ui->pageMain->widget(i);
    for (int i = m_ui->pageLeft->count() - 1; i >= 0; --i)
        delete m_ui->pageLeft->widget(i);
    m_searchResultTab = nullptr;
    m_ui->tabStart = nullptr;
    m_ui->startPageBrowser = nullptr;
}

bool MainWindow::isStartPage(const QWidget *page) const
{
    return page && page == m_ui->tabStart;
}

void MainWindow::closeWorkspacePage(int index)
{
    QWidget *page = m_ui->pageMain->widget(index);
    if (page && !isStartPage(page)) {
        rememberPlace(qobject_cast<BookTab *>(page));
        delete page;
        saveHistory();
    }
}

// Tabs may be dragged into any order, but the start page stays the first.
void MainWindow::keepStartPageFirst()
{
    const int index = m_ui->tabStart ? m_ui->pageMain->indexOf(m_ui->tabStart) : 0;
    if (index > 0)
        m_ui->pageMain->tabBar()->moveTab(index, 0);
}

void MainWindow::activePageChanged()
{
    updatePageInfo(m_ui->pageMain->currentWidget());
    updateTitle();
    updateCommandStates();
}

QString MainWindow::documentToShow(const QString &fileName) const
{
    const QString dataDir = m_installDir + QStringLiteral("/data");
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
    for (int i = 0; i < m_ui->pageMain->count(); ++i) {
        auto *tab = qobject_cast<BookTab *>(m_ui->pageMain->widget(i));
        if (tab && tab->bookData() && tab->bookData()->ID == bookID)
            return tab;
    }
    return nullptr;
}

BookTab *MainWindow::newBookTab(const QString &caption)
{
    auto *tab = new BookTab(this);
    // The catalogue's name, cut to a tab's width; all of it in the tool tip.
    tab->setWindowTitle(tabCaption(caption));
    // Only the tab shown speaks in the status bar: a tab opening behind it
    // reports its first page too.
    connect(tab, &BookTab::pageChanged, this, [this](BookTab *sender) {
        if (sender == activeBookTab())
            updatePageInfo(sender);
    });
    connect(tab, &BookTab::workModeChanged, this, [this] { updateToolButtons(); });
    // Scrolling to another page shows it in the status bar too.
    connect(tab, &BookTab::pageShown, this, [this](BookTab *sender) {
        if (sender == activeBookTab())
            updatePageInfo(sender);
    });
    // A zoom by any way (keys, wheel, a fit refitted to a new size) shows on
    // the fit buttons and in the zoom box.
    connect(tab->pageView(), &PageView::zoomChanged, this, [this, tab] {
        if (tab == activeBookTab())
            updateToolButtons();
    });
    connect(tab, &BookTab::informationMessage, this,
            [](const QString &text) { MessageBox::instance().showInfo(text); });
    connect(tab, &BookTab::errorMessage, this,
            [](const QString &text) { MessageBox::instance().showError(text); });
    connect(tab, &BookTab::openStandardRequested, this,
            [this, tab](qint32 id) { openEditionOf(tab, id); });
    connect(tab, &BookTab::statusMessage, this,
            [this](const QString &text) { m_ui->statusBar->showMessage(text, 5000); });
    watchJumps(tab);
    watchTabCaptions(tab);
    watchOtherStandards(tab);
    tab->setBookmarkStore(bookmarks());
    tab->attachTo(m_ui->pageMain);
    m_ui->pageMain->setTabToolTip(m_ui->pageMain->indexOf(tab), plainToolTip(caption));
    return tab;
}

void MainWindow::openBook(QTreeWidgetItem *node, std::unique_ptr<BookRecord> book,
                          const QString &fileName, int page)
{
    if (!book)
        return;
    if (m_ui->pageMain->count() > kMaxWorkspacePages) {
        MessageBox::instance().showInfo(
            QStringLiteral("您打开的标准太多了，为保证程序性能，建议先关闭不用的标准！"));
        return;
    }
    recordJumpFromActiveTab();
    BookTab *tab = openTabOf(book->ID);
    const bool fresh = !tab;
    if (tab) {
        m_ui->pageMain->setCurrentWidget(tab);
    } else {
        const QString document = documentToShow(fileName);
        if (document.isEmpty()) {
            MessageBox::instance().showError(shownText(fileName) + QStringLiteral("不存在！"));
            return;
        }
        // The catalogue names its documents inside the installation; the
        // document, or a folder on its way, may still be a link out of it:
        // only a file whose real place lies inside is read.
        const std::optional<QString> real = realPathInside(m_installDir, document);
        if (!real && isNamedInside(m_installDir, document)) {
            MessageBox::instance().showError(shownText(outsideInstallationMessage(document)));
            return;
        }
        tab = newBookTab(book->Name);
        try {
            tab->openFile(real.value_or(document));
        } catch (const std::exception &error) {
            // A document that cannot be read leaves no empty tab behind.
            delete tab;
            MessageBox::instance().showError(QString::fromUtf8(error.what()));
            return;
        }
        tab->setStandingNotices(standingNotices(*book, treeReplacements(), QDate::currentDate()));
        tab->setCitationStanding(citationStanding(*book, treeReplacements(), QDate::currentDate()));
    }
    // A standard opened from its catalogue node (not a chapter, not a hit)
    // opens where the user left it.
    // (A standard opened by its number or name, node-less, does too.)
    const TreeNodeData *data = node ? nodeData(node) : nullptr;
    const bool wholeStandard =
        !node || (data && data->TreeNodeTypeID != NodeType::PageHit && data->PgBegin <= 1 &&
                  !(m_searchResultTab && node->treeWidget() == m_searchResultTab->treeView()));
    const std::optional<ReadingPlace> left =
        wholeStandard && fresh ? history().placeOf(book->ID) : std::nullopt;
    if (left) {
        page = left->page;
        restoreZoom(*tab, *left);
    }
    tab->setBookData(std::move(book));
    updateTabCaptions();
    tab->setPageNumber(page);
    // The view may still be reading the document: what it will show.
    ReadingPlace place = left ? *left : placeShownBy(*tab->pageView());
    place.page = page;
    history().remember(tab->bookData()->ID, place);
    saveHistory();
    // The keys now belong to the page; the tree keeps its selection.
    tab->pageView()->setFocus(Qt::OtherFocusReason);
    if (node && m_searchResultTab && m_ui->pageLeft->currentWidget() == m_searchResultTab)
        if (const TreeNodeData *data = nodeData(node);
            data && data->TreeNodeTypeID == NodeType::PageHit)
            tab->showKeywordHit(page, data->Keywords);
}

// "打开新标准": the newer standard opens as from its catalogue node.
void MainWindow::openStandardByID(qint32 id)
{
    if (!treeCatalogue().connection())
        return;
    try {
        std::unique_ptr<BookRecord> book =
            BookProvider(treeCatalogue().connection()).bookRecord(id);
        if (!book)
            return;
        const QString path = documentPathOf(*book);
        openBook(nullptr, std::move(book), path, 1);
    } catch (const DatabaseError &error) {
        MessageBox::instance().showError(QString::fromUtf8(error.what()));
    }
}

void MainWindow::updatePageInfo(QObject *sender)
{
    if (auto *tab = qobject_cast<BookTab *>(sender)) {
        m_statusPageInfo->setText(
            QStringLiteral("第%1页/共%2页").arg(tab->pageNumber()).arg(tab->pageCount()));
        updateToolButtons();
    } else {
        m_statusPageInfo->clear();
    }
}
