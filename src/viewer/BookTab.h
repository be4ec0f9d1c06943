// The workspace page that shows one opened standard: its document in a page
// viewer, the page, zoom, mode, copy and print commands, a find panel
// (viewer/FindPanel.h), and the standard's catalogue record on a second
// sub-page.
#pragma once

#include "catalogue/BookProvider.h"
#include "catalogue/StandardStatus.h"
#include "marks/BookmarkStore.h"
#include "pageview/PageView.h"
#include "pdf/ClauseIndex.h"
#include "platform/Background.h"
#include "viewer/JumpHistory.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QInputDialog;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QWidget;
class PdfFinder;
class ClauseBox;
class ClauseIndex;
class OutlinePanel;
class QTimer;
class QBoxLayout;
class QToolButton;
class StandingBar;
class FindPanel;
class CitationsPage;
class CitedStandards;
class Database;
class BookmarkStore;
struct Bookmark;
struct ClauseItem;

class BookTab : public QWidget
{
    Q_OBJECT
public:
    explicit BookTab(QWidget *owner);
    ~BookTab() override;

    // Adds itself as the last page (caption = windowTitle()) and activates it.
    void attachTo(QTabWidget *pageControl);
    // Shows the file's document whole page, at page 1, once the view has
    // opened it on a worker; the file is read and deciphered only where the
    // view, the find and the clause index read it. Throws std::runtime_error
    // (message for the user) when the file cannot be opened. Page and
    // keyword requests made while the document opens are applied once it
    // is shown.
    void openFile(const QString &fileName);
    // True from OpenFile until the document is shown (or found unreadable).
    bool isOpening() const;
    // Takes the record and writes the information page (once per tab).
    void setBookData(std::unique_ptr<BookRecord> data);
    // Marks every occurrence of the keyword in the shown document.
    void markKeyword(const QString &keyword);
    // Marks it, and shows its first hit on the page (from 1): a hit of a
    // catalogue search opened.
    void showKeywordHit(int page, const QString &keyword);

    void print();
    void showFindPanel();
    void zoomIn();
    void zoomOut();
    void fitWindow();
    void fitWidth();
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    void askForPage();
    void copyText();

    int pageNumber() const;
    void setPageNumber(int page); // the page setter: emits pageChanged
    int pageCount() const;
    PageView::WorkMode workMode() const;
    void setWorkMode(PageView::WorkMode mode); // does not emit workModeChanged
    PageView::ZoomMode zoomMode() const;
    // Zooms the view, or the document still being read once it is shown;
    // scale (1 = actual size) counts for ZoomMode::Custom only.
    void setZoom(PageView::ZoomMode mode, double scale);
    QString selectedText() const;

    // The standard's catalogue record (null until set); the main window
    // compares IDs.
    const BookRecord *bookData() const { return m_bookData.get(); }
    QString fileName() const { return m_fileName; }

    // The find panel: null until it is first shown.
    FindPanel *findPanel() const { return m_findPanel; }
    // True while the find panel's find runs in the background.
    bool isFinding() const;
    // What the find panel finds with, over the tab's document: null until
    // the panel is first shown (for tests).
    const PdfFinder *finder() const;

    // The shortcut handler of the viewer's key event (a Qt::Key).
    void viewerKeyPressed(int key, Qt::KeyboardModifiers modifiers);

    // Reading by clause: Ctrl+L puts the focus in the "转到条文" box; the
    // items of the selection in view, or the one at the top of the view,
    // copied with their citation (Ctrl+Shift+C); the page's context menu
    // copies the one under the pointer.
    void focusClauseBox();
    bool goToClause(const QString &typed, bool commentary = false);
    void copyClauseWithCitation();
    ClauseBox *clauseBox() const { return m_clauseBox; }
    // The item at the top of the view, or the first clause in view under a
    // heading there; none before the clause index is made.
    std::optional<ClauseItem> clauseAtTop() const;
    const ClauseIndex *clauseIndex() const;
    // Another edition's item shown in this one (BookTabEditions.cpp): the
    // clause the editions' comparison pairs with it, renumbered or not,
    // else the item of the same number; once the clause index is made. The
    // status bar says when this edition has no such item.
    void showClauseOfEdition(const ClauseIndex &other, const ClauseItem &item, bool otherIsOlder);

    // The outline panel (目录) beside the page: F4 and the tool button show
    // and hide it; whether it is shown and its width are remembered.
    void toggleOutline();
    void setOutlineShown(bool shown);
    bool isOutlineShown() const;
    OutlinePanel *outlinePanel() const { return m_outline; }
    // What the bar above the pages and the information page say of the
    // standard's standing (replaced, replacing, not yet in force).
    void setStandingNotices(const QList<StandingNotice> &notices);
    // What a copied citation adds about the standard's standing.
    void setCitationStanding(const QString &standing);

    // Jumps. Every way the tab moves the view to another place (a link, the
    // "转到条文" box, go to page, first and last page, a find hit) calls
    // recordJump first, which tells where the view stood (jumpStarting);
    // scrolling and paging record nothing. A jump made from outside the
    // tab (an outline entry, a bookmark) calls jumpTo, or recordJump before
    // it moves the view its own way.
    ViewPlace place() const; // the standard's ID, the page at the top (from 0), the point
    void recordJump();
    void jumpTo(int pageIndex, double topPoints);
    // Shows a place without recording it (going back and forward); asked
    // while the document opens, once it is shown.
    void showPlace(int pageIndex, double topPoints);
    // Bookmarks (BookTabMarks.cpp): the marks file the tab's clauses are
    // bookmarked in (null: none). Ctrl+D bookmarks the clause that 复制条文及出处
    // would copy, or takes the mark off a clause that has one; the status
    // bar says which.
    void setBookmarkStore(BookmarkStore *store);
    void toggleBookmark();

    // Other standards (BookTabLinks.cpp): what the numbers the text cites
    // resolve against, for the page's links, the information page's
    // "引用标准" and the comparison commands; the catalogue the information
    // page scans for "被引用" (null: none).
    void setCitedStandards(std::shared_ptr<const CitedStandards> standards,
                           const Database *catalogue);
    // The edition before or after this one (the AltNum chain), if held.
    std::optional<BookRecord> otherEdition(bool older) const;
    CitationsPage *citationsPage() const { return m_citations; }

    // The page view; for the main window's tests and the benchmarks.
    PageView *pageView() const { return m_view; }

signals:
    // The page setter moved to a page. While nothing listens, the setter
    // leaves the tab's sub-page as it is.
    void pageChanged(BookTab *tab);
    // The mode keys switched the work mode (setWorkMode does not emit it).
    void workModeChanged(BookTab *tab);
    // The user scrolled the view to another page (not a page change made
    // through the tab); lets the status bar follow what is on screen.
    void pageShown(BookTab *tab);
    // Messages for the user, shown by whoever made the tab (a message box
    // in the main window).
    void informationMessage(const QString &text);
    void errorMessage(const QString &text);
    // A short confirmation for the status bar ("已复制 第4.1.3条 及出处").
    void statusMessage(const QString &text);
    // "打开新标准" on the standing bar: the newer standard's key.
    void openStandardRequested(qint32 id);
    // A jump leaves `from` (see recordJump).
    void jumpStarting(BookTab *tab, const ViewPlace &from);
    // Another standard to show: a link to it (in its tab, if it has one),
    // or a page of it (index from 0) that cites this one.
    void citedStandardRequested(qint32 id);
    void standardPageRequested(qint32 id, int pageIndex);
    // 与旧版对照 (withOlder) or 与新版对照.
    void compareRequested(BookTab *tab, bool withOlder);

protected:
    void changeEvent(QEvent *event) override;

private:
    // Child controls, in their order of construction; each has its member
    // name without m_ as its object name (tests find them by it).
    QInputDialog *m_pageInput = nullptr;
    QTabWidget *m_pages = nullptr;
    QWidget *m_contentPage = nullptr;
    QWidget *m_infoPage = nullptr;
    PageView *m_view = nullptr;
    FindPanel *m_findPanel = nullptr;
    QPlainTextEdit *m_infoText = nullptr;
    StandingBar *m_standingBar = nullptr;
    ClauseBox *m_clauseBox = nullptr;
    QToolButton *m_outlineButton = nullptr;
    OutlinePanel *m_outline = nullptr;
    QTimer *m_outlineFollow = nullptr; // follows the view after the paint
    QWidget *m_outlineGrip = nullptr;
    CitationsPage *m_citations = nullptr;
    std::shared_ptr<const CitedStandards> m_citedStandards;
    QList<StandingNotice> m_notices;
    QString m_citationStanding;
    QPointer<BookmarkStore> m_bookmarks;
    // Reads every page's text when the document is shown and makes the
    // clause index from it, beside the find panel's own finder.
    std::unique_ptr<PdfFinder> m_indexer;
    std::unique_ptr<BookRecord> m_bookData;
    QString m_fileName;

    void switchToDragMode();
    void screenDown();
    void screenUp();
    void switchToSelectMode();
    void showFindHit(int page, const QString &keyword);
    void showCurrentHit(int page, const PdfTextRange &range, const QString &keyword);
    void clearMarks();
    void findNext();
    void findPrevious();
    void showDocument(SharedDocumentSource document);
    void documentShown();
    void scrollOneWheelStep(int delta);
    void writeInfoPage(const BookRecord &data);
    void showViewMenu(const QPoint &at);
    void makeClauseIndex();
    void readWholeDocument();
    QList<ClauseItem> clausesToCopy(std::optional<QPoint> clicked) const;
    void copyClausesAt(std::optional<QPoint> clicked);
    void makeLinks(const ClauseIndex &index);
    void makeCitationsPage(QBoxLayout *infoLayout);
    QString infoPageSelection() const;
    void addCompareCommands(QMenu &menu);
    void showComparisons();
    void followLink(const PageLink &link);
    void makeOutline(QBoxLayout *contentLayout, QBoxLayout *viewColumn);
    void clauseIndexMade(const ClauseIndex &index);
    void followViewInOutline();
    void toggleBookmarkAt(std::optional<QPoint> clicked);
    Bookmark bookmarkOf(const ClauseItem &item) const;
    bool isBookmarked(const ClauseItem &item) const;
    void showMarginMarks();
    QList<Bookmark> bookmarksHere() const;
    static QString bookmarkMarkTip(const Bookmark &mark);
    void matchEditionClause();

    // The deciphered document (N + 1 bytes, the last one zero), shared with
    // the find panel so that it needs no second read.
    SharedDocumentSource m_document; // what the tab's readers all read through
    bool m_opening = false;
    bool m_wholeDocumentRead = false; // the index and the outline are being read
    // Requests made while a large document is still being deciphered.
    std::optional<int> m_pendingPage;
    std::optional<std::pair<int, double>> m_pendingPlace;
    std::optional<std::pair<PageView::ZoomMode, double>> m_pendingZoom;
    std::optional<QString> m_pendingKeyword;
    std::optional<std::pair<int, QString>> m_pendingHit;
    // Another edition's item to show once the clause index is made.
    struct EditionClause {
        std::shared_ptr<const ClauseIndex> other;
        ClauseItem item;
        bool otherIsOlder = true;
    };
    std::optional<EditionClause> m_pendingEditionClause;
    background::Mailbox m_editionMail{this};
};
