// The main window: the catalogue trees on the left, the workspace of opened
// standards on the right, the menu, the tool bars and the status bar. It
// wires the parts; the tree tabs, viewer tabs and commands do the work.
#pragma once

#include "forms/BookmarkPanel.h"
#include "forms/WindowBase.h"
#include "platform/DocumentSource.h"
#include "tree/ImageList.h"
#include "viewer/JumpHistory.h"

#include <QPointer>
#include <QString>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QMouseEvent;
class QTreeWidgetItem;
class BookTab;
class CompareTab;
class LinkLabel;
class ZoomBox;
class SearchDialog;
class TreeTab;
class ReadingHistory;
class BookmarkStore;
class BookmarkPanel;
class BookmarkEditions;
class QFileSystemWatcher;
struct Bookmark;
class PageView;
struct ReadingPlace;
struct BookRecord;
struct BrandingTexts;

namespace Ui
{
class MainWindow;
}

class MainWindow : public WindowBase
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *owner = nullptr);
    ~MainWindow() override;

    // The tree tabs' request to show a standard (ownership of book passes).
    void openBook(QTreeWidgetItem *node, std::unique_ptr<BookRecord> book, const QString &fileName,
                  int page);
    // The active page of the workspace when it is a viewer tab, else null:
    // the standard the document commands act on.
    BookTab *activeBookTab() const;
    // The drag/select and fit buttons show the modes of the active standard.
    void updateToolButtons();

    // The title and the status bar's versions and link.
    void setBranding(const BrandingTexts &branding);
    QString appTitle() const { return m_appTitle; }

    // The installation the window finds data/default, the start page and the
    // help file in.
    QString installDir() const { return m_installDir; }
    void setInstallDir(const QString &dir) { m_installDir = dir; }

    // Shows the installation in dir in place of the open one: the standards'
    // tabs close, the trees, branding texts, start page and help come from
    // dir, and dir is remembered for the next start. A folder that fails is
    // reported and changes nothing. True when dir is shown
    // (MainWindowInstallation.cpp).
    bool reloadInstallation(const QString &dir);

    // "检索结果", made by the tree builder; null once the window has closed.
    TreeTab *searchResultTab() const { return m_searchResultTab; }
    // The back and forward lists of every standard's jumps.
    const JumpHistory &jumps() const { return m_jumps; }
    // The viewer tab under the pointer at the last right click on the tab
    // strip; null when there was none or it has gone.
    BookTab *contextMenuTab() const;
    // The search dialog while it is shown, else null.
    SearchDialog *searchDialog() const;

    // The hidden tool bar's buttons show their hint in the window's caption
    // while the pointer is over them.
    void showHintInTitle(QAction *button);
    void restoreTitle();

public slots:
    // Commands of the menu, the tool bars and the keyboard.
    void showSearchDialog();
    void printDocument();
    void openInstallation();
    void exitApplication();
    void useDragMode();
    void useSelectMode();
    void copySelection();
    void copyClause();
    void showFindPanel();
    void findNext();
    void findPrevious();
    void goToClause();
    void zoomIn();
    void zoomOut();
    void fitWindow();
    void fitWidth();
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    void goToPage();
    // Back and forward through the jumps (MainWindowJumps.cpp): Alt+Left,
    // Alt+Right, the mouse's side buttons, 后退 and 前进.
    void goBack();
    void goForward();
    void closeAllTabs();
    void closeActiveTab();
    void toggleLeftPanel();
    void toggleBookmark();
    void exportBookmarks();
    void showHelp();
    void showAbout();

    // The tab menu, on the tab under the last right click.
    void closeContextMenuTab();
    void closeOtherTabs();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The window and its workspace (MainWindow.cpp).
    void makeStatusBar();
    void makeTreeTabs();
    void watchHiddenToolButtons();
    void showStartPage();
    void showStartPageOf(const QString &splashDir); // MainWindowStartPage.cpp
    bool handleClauseKey(const QKeyEvent &key);
    // Where the user left each standard of this installation.
    ReadingHistory &history();
    void rememberPlace(const BookTab *tab);
    void showRecentReading();
    QStringList recentReadingLinks();
    void saveHistory(); // and shows the recent standards as they are now
    static ReadingPlace placeShownBy(const PageView &view);
    static void restoreZoom(BookTab &tab, const ReadingPlace &place);
    void openStandardNamed(const QString &text);
    void openStandardByID(qint32 id);
    void freePages();
    bool isStartPage(const QWidget *page) const;
    void closeWorkspacePage(int index);
    void keepStartPageFirst();
    void activePageChanged();
    void updatePageInfo(QObject *sender);
    void updateTitle();
    void restoreLeftPanelWidth();
    void rememberLeftPanelWidth();
    BookTab *openTabOf(qint32 bookID) const;
    // The document to show for fileName: the file, one that differs only in
    // letter case, else data/default; empty when none exists.
    QString documentToShow(const QString &fileName) const;
    BookTab *newBookTab(const QString &caption);

    // The tabs' captions and tool tips, and the window's title
    // (MainWindowTabs.cpp): editions of one name tell their years apart, a
    // standard out of force is marked.
    QString captionOf(const BookTab &tab) const;
    void updateTabCaptions();
    void watchTabCaptions(BookTab *tab);

    // The tabs of the last session (MainWindowSession.cpp): saved on close,
    // opened again when the window first shows, unless the user said no.
    static bool restoresSession();
    void makeSessionOption();
    void saveSession();
    void restoreSession();
    // Another edition of the standard in `from`, opened at the clause `from`
    // shows (MainWindowEditions.cpp); any other standard simply opens.
    void openEditionOf(BookTab *from, qint32 id);

    // The user's bookmarks of this installation (MainWindowBookmarks.cpp):
    // the marks file, made at first use for m_installDir and given to the
    // 书签 tab and every viewer tab; re-read when another reader changes it.
    BookmarkStore *bookmarks();
    void makeBookmarkTab();
    void closeBookmarks();
    void openBookmark(const Bookmark &mark);
    void followBookmarksIntoNewerEditions(BookmarkStore *store);
    SharedDocumentSource readableDocumentOf(const BookRecord &book) const;

    // The commands and their surfaces (MainWindowCommands.cpp).
    void connectCommands();
    void makeZoomBox();
    void makeTabMenu();
    void showTabMenu(QMouseEvent *event, const QPoint &tabBarPos);
    // Frees every viewer tab of the workspace, last to first, except keep.
    void closeBookTabs(const BookTab *keep);
    // Commands that need a standard are disabled while the start page shows.
    void updateCommandStates();

    // The back and forward lists (MainWindowJumps.cpp).
    void watchJumps(BookTab *tab);
    void recordJumpFromActiveTab();
    std::optional<ViewPlace> activePlace() const;
    void showJumpPlace(const ViewPlace &place);
    void updateJumpCommands();
    void watchSideButtons();

    // Across standards (MainWindowCompare.cpp): cited standards, the
    // standards citing one, two editions compared.
    void makeCompareCommands();
    void updateCompareCommands();
    void watchOtherStandards(BookTab *tab);
    void openCitedStandard(qint32 id);
    void openStandardAt(qint32 id, int pageIndex, double top);
    void compareEditions(BookTab *tab, bool withOlder);
    CompareTab *openComparison(const BookRecord &older, const BookRecord &newer);
    void showComparisonPlace(const ViewPlace &place);
    QString comparedDocument(const BookRecord &book) const;

    // The keys (MainWindowKeys.cpp).
    void showKeysInMenus();
    void handleShortcut(QKeyEvent *key, bool &handled);
    bool handleReaderKey(const QKeyEvent &key);
    bool handleStandardKey(const QKeyEvent &key);
    void switchTab(int step);

    std::unique_ptr<Ui::MainWindow> m_ui;
    ImageList m_treeImages; // the tree nodes' images
    QString m_installDir;
    QString m_appTitle;
    TreeTab *m_searchResultTab = nullptr;
    QPointer<BookTab> m_contextMenuTab;
    QPointer<SearchDialog> m_searchDialog; // while it is shown
    bool m_startPageShown = false;
    bool m_startPageWired = false; // its links and clicks are connected
    int m_recentReadingAt = -1;    // where "最近阅读" starts on the start page; -1 none
    JumpHistory m_jumps;
    bool m_showingJumpPlace = false; // opening a standard for back or forward records nothing
    std::unique_ptr<ReadingHistory> m_history;  // made at first use, for m_installDir
    std::unique_ptr<BookmarkStore> m_bookmarks; // made at first use, for m_installDir
    QPointer<BookmarkPanel> m_bookmarkPanel;    // the 书签 tab of the left panel
    QFileSystemWatcher *m_bookmarkWatch = nullptr;
    BookmarkEditions *m_bookmarkEditions = nullptr; // for m_bookmarks

    // Status bar, from the left, then from the right.
    QLabel *m_statusAppVersion = nullptr;
    QLabel *m_statusDataVersion = nullptr;
    QLabel *m_statusMessage = nullptr;
    QLabel *m_statusPageInfo = nullptr;
    LinkLabel *m_statusLink = nullptr;

    // The tab menu of the workspace.
    QMenu *m_tabMenu = nullptr;
    QAction *m_compareOlder = nullptr;
    QAction *m_compareNewer = nullptr;
    // The scale of the standard shown, in percent, on the small tool bar.
    ZoomBox *m_zoomBox = nullptr;
};
