// The page viewer: a document's pages one below the other in a scroll
// area, drawn from images that workers render with MuPDF. The GUI thread
// never calls MuPDF: the document is opened, drawn and read on workers, and
// the view draws what is rendered (an image of the old zoom, scaled, while
// the new one renders) and asks for the rest.
#pragma once

#include "pageview/MarginMark.h"
#include "pageview/PageLink.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfRenderParams.h"
#include "pdf/PdfTextPage.h"
#include "platform/Background.h"
#include "platform/DocumentSource.h"

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

class PdfRenderQueue;
class PdfFinder;
class QCursor;
class QPrinter;

class PageView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum class WorkMode { Drag, Select };
    enum class ZoomMode { WholePage, Custom, FitWidth };

    explicit PageView(QWidget *parent = nullptr);
    ~PageView() override;

    // Opens the document of `source` on a worker; documentOpened tells when
    // it is shown, or that MuPDF could not open it (the view then stays empty
    // with a short notice). The view's workers, finder and printing read
    // through the one source.
    void openDocument(SharedDocumentSource source);
    // The same over bytes in memory (shared, not copied).
    void openDocument(const QByteArray &bytes) { openDocument(memorySource(bytes)); }
    bool isOpening() const;
    void closeDocument();
    // The print dialog, then the chosen pages at the printer's resolution.
    void print();
    // Prints the printer's page range (all pages when none) on a worker with
    // a document of its own, a progress dialog with a cancel button shown
    // meanwhile; printFinished tells the end.
    void printInBackground(const std::shared_ptr<QPrinter> &printer);
    // What printing says of the document: the title of a PDF printed from
    // it, the running head on every page; both, made a file name, are the
    // name a PDF file is offered under.
    void setPrintHeading(const PrintHeading &heading) { m_printHeading = heading; }

    // Marks every hit of each word of the text on every page, replacing
    // earlier marks; the words are separated by blanks, as a catalogue
    // search hands over "混凝土 钢筋 ". Returns the number of hits once the
    // document's text is known; while it is still being read in the
    // background, the hits known so far, and searchCounted() gives the total
    // later.
    int search(const QString &text);

    // Space and Page Down (+1), Shift+Space and Page Up (-1): a page that
    // the view shows whole turns to the next; a taller one reads on by the
    // view's height less a line, which stays in view for the eye to follow.
    void scrollScreen(int direction);

    int pageNumber() const;       // from 1; the page at the top of the view
    void setPageNumber(int page); // scrolls that page's top into view; clamped to 1..pageCount
    // Scrolls so that the point `topPoints` below the page's top (in points)
    // is at the view's top; the page is the current page until the user
    // scrolls, and keeps that place through zooming.
    void showPagePoint(int pageIndex, double topPoints);
    // Where the view stands, as showPagePoint takes it: the page at its top
    // (index from 0) and the point of that page at the view's top, in
    // points from the page's top (negative in the gap above it).
    std::pair<int, double> topPoint() const;
    int pageCount() const;
    // 1.0 = actual size; in a fit mode, the fitted scale. Setting it switches to ZoomMode::Custom.
    double zoomScale() const;
    void setZoomScale(double scale);
    QString selectedText() const; // in reading order
    // Where the selection starts in reading order: page index and character
    // index in that page's text; nothing without a selection.
    std::optional<std::pair<int, int>> selectionStart() const;
    // Where it ends: the page index and the character index after it.
    std::optional<std::pair<int, int>> selectionEnd() const;
    // Whether some of the selection is in view.
    bool isSelectionInView() const;
    // Selects a range of a page's text (index from 0), as a find would.
    void selectText(int pageIndex, const PdfTextRange &range);
    WorkMode workMode() const;
    void setWorkMode(WorkMode mode);
    ZoomMode zoomMode() const;
    void setZoomMode(ZoomMode mode);

    // A place on a page: its index and a point in points from its top-left.
    struct PagePoint {
        int page = -1;
        QPointF point;
    };
    // The place under a point of the viewport.
    PagePoint pagePointAt(const QPoint &viewportPos) const;
    // The place at the view's top edge (the place asked for by the last
    // showPagePoint until the user scrolls), and at its bottom edge.
    PagePoint viewTop() const;
    PagePoint viewBottom() const;
    // Where a point of a page (in points) stands in the viewport.
    QPointF toViewport(int pageIndex, const QPointF &point) const;
    // The marks in the pages' left margins, replacing those set before.
    void setMarginMarks(const QList<MarginMark> &marks);
    const QList<MarginMark> &marginMarks() const { return m_marginMarks; }
    // Where a mark is drawn now, in viewport coordinates (empty when its
    // page is not laid out), and the mark under a point of the viewport,
    // whose tool tip shows there.
    QRect marginMarkRect(const MarginMark &mark) const;
    std::optional<MarginMark> marginMarkAt(const QPoint &viewportPos) const;

    // The current hit of a find (page index from 0, range in its text):
    // marked more strongly than the search's marks and scrolled into view.
    struct Hit {
        int page = -1;
        PdfTextRange range;
    };
    void showHit(int pageIndex, const PdfTextRange &range);
    // The first hit of a word on a page, once the page's text is read: how
    // a hit of a catalogue search opens.
    void showFirstHit(int pageIndex, const QString &word);
    void clearHit();
    std::optional<Hit> currentHit() const;

    // A find that does not block the GUI thread: the pages of all hits of
    // `text` (from 1, one entry per hit, in reading order), reported by
    // findFinished with the text trimmed by trimFindText (platform/Blanks.h).
    // A new findAllAsync or cancelFind() stops the running one; a cancelled
    // find reports nothing.
    void findAllAsync(const QString &text);
    void cancelFind();

    // Links: the finder runs on a worker for every page whose text the view
    // has read (the pages near the view), never while painting; a page is
    // shown before its links are known. A new finder finds them again.
    void setLinkFinder(LinkFinder finder);
    // The links found on a page (index from 0), or null while unknown.
    const QList<PageLink> *linksOf(int pageIndex) const;

    // For tests and the benchmark: what the view asks the renderer for now,
    // whether that image is ready, and the way rendered images come back.
    PdfRenderParams renderParams(int pageIndex) const;
    bool hasPageImage(const PdfRenderParams &params) const;
    bool hasDocument() const;
    // False for a page MuPDF cannot read (its size, or its drawing): a notice
    // stands in its place.
    bool isPageReadable(int pageIndex) const;
    static QString unreadablePageNotice();
    // What the view says instead of pages ("无法打开此文档", "此文档没有页面"), or empty.
    QString notice() const;
    void acceptRenderedPage(const PdfRenderParams &params, const QImage &image);
    // The image cache's bound over all viewers of the process, in bytes.
    static qint64 imageCacheBound();

signals:
    void documentOpened(bool ok);
    // A click without a drag on a link, in either work mode.
    void linkActivated(const PageLink &link);
    // The links of a page are known (for tests and the benchmark).
    void linksFound(int pageIndex);
    // A key pressed in the widget (a Qt::Key) and the modifiers held then.
    void keyPressed(int key, Qt::KeyboardModifiers modifiers);
    // The page at the top of the view is another one, whatever moved it
    // (scrolling, setPageNumber, a zoom, a resize).
    void pageChanged(int page);
    // The scale or the zoom mode changed (a fitted scale changes with the size).
    void zoomChanged();
    // Progress of findAllAsync / search's background reading of the text.
    void findProgress(int pagesDone, int pageCount);
    void findFinished(const QString &text, const QList<int> &hitPages);
    void searchCounted(const QString &text, int count);
    void printFinished(bool printed);
    // Every visible page is drawn at the current parameters (for tests and the benchmark).
    void visiblePagesRendered();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    struct Selection {
        int anchorPage = -1, anchorIndex = 0;
        int focusPage = -1, focusIndex = 0;
        bool isEmpty() const
        {
            return anchorPage < 0 || (anchorPage == focusPage && anchorIndex == focusIndex);
        }
        // From the end nearer the document's start to the other end.
        struct Span {
            int startPage, startIndex, endPage, endIndex;
        };
        Span inReadingOrder() const
        {
            const bool forward =
                std::pair(anchorPage, anchorIndex) <= std::pair(focusPage, focusIndex);
            return forward ? Span{anchorPage, anchorIndex, focusPage, focusIndex}
                           : Span{focusPage, focusIndex, anchorPage, anchorIndex};
        }
    };
    // Opening
    void acceptOpened(bool ok, const QList<QSizeF> &pageSizes);
    void setPageSizes(const QList<QSizeF> &pageSizes);

    // Layout
    double pixelsPerPoint() const; // at zoom scale 1.0
    double currentScale() const;   // logical pixels per point now
    double fittedZoom(ZoomMode mode) const;
    double largestZoom() const;
    void relayout();
    QRect pageRect(int pageIndex) const; // in viewport coordinates
    int pageAtTop() const;
    void setZoomKeeping(double zoom, ZoomMode mode, const QPoint &anchor);
    void scrollToPageTop(int pageIndex);
    void emitPageChangeIfMoved();

    // Rendering
    void scheduleWork();
    void requestWork();
    QList<int> visiblePages() const;
    void drawPage(QPainter &painter, int pageIndex, const QRect &rect);
    void drawMarks(QPainter &painter, int pageIndex, const QRect &rect);
    void drawCurrentHit(QPainter &painter, int pageIndex, const QRect &rect);
    void drawMarginMarks(QPainter &painter, int pageIndex, const QRect &rect);
    void scrollToHit();
    void acceptText(int pageIndex, const PdfTextPage &text);

    // Links
    void findLinks(int pageIndex);
    void startFindingLinks();
    const PageLink *linkAt(const QPoint &viewportPos) const;
    void showLinkCursor(const QPoint &viewportPos);
    QCursor modeCursor() const;

    // Text
    const PdfTextPage *textOf(int pageIndex) const;
    // Hits of the searched words in the page texts read so far.
    int indexedSearchHits(bool *complete = nullptr) const;
    void startIndexing(const QString &searchText);
    PdfFinder *finder();   // made on first use
    void offerSelection(); // as the X11 primary selection

    SharedDocumentSource m_source;
    bool m_opening = false;
    bool m_opened = false;
    QString m_notice; // drawn when there is no document to show
    quint64 m_documentSerial = 0;
    QList<QSizeF> m_pageSizes; // points
    QSet<int> m_unreadablePages;
    double m_pointsHigh = 0; // all pages, one below the other
    double m_pointsWide = 0; // the widest page
    QList<int> m_pageTops;   // layout pixels, at the current scale
    int m_layoutWidth = 0;
    int m_layoutHeight = 0;
    int m_pinnedPage = -1;  // the page setPageNumber asked for, until the user scrolls
    double m_pinnedTop = 0; // and the point of it at the view's top, in points
    int m_reportedPage = -1;
    double m_reportedScale = 0; // the scale zoomChanged last reported
    bool m_scrollingByProgram = false;

    ZoomMode m_zoomMode = ZoomMode::WholePage;
    double m_zoom = 1.0; // the custom zoom
    WorkMode m_workMode = WorkMode::Drag;

    std::unique_ptr<PdfRenderQueue> m_queue;
    std::unique_ptr<PdfFinder> m_finder;
    bool m_workScheduled = false;
    QHash<int, PdfTextPage> m_texts;       // pages near the view
    QList<std::optional<QString>> m_index; // every page's text, filled by finds

    LinkFinder m_linkFinder;
    QHash<int, QList<PageLink>> m_links; // of pages whose text is kept
    QList<int> m_linksWanted;            // pages whose links are still to find
    bool m_findingLinks = false;         // a worker finds links now
    quint64 m_linkSerial = 0;            // of the document and finder the links were found for
    std::optional<PageLink> m_pressedLink;
    QPoint m_pressedAt;
    QList<MarginMark> m_marginMarks;
    QObject *m_marginTips = nullptr; // shows the marks' tool tips

    Selection m_selection;
    std::optional<Hit> m_hit;
    bool m_hitWaitsForText = false; // scrolled to once its page's text is read
    QString m_hitWord;              // whose first hit on the page m_hit becomes
    QPoint m_dragStart;
    QPoint m_scrollAtDragStart;
    bool m_dragging = false;
    bool m_selecting = false;

    QString m_searchText;         // as search was given it
    QStringList m_searchWords;    // marked on every page
    quint64 m_findId = 0;         // of the find whose results are still wanted
    bool m_findForSearch = false; // that find counts search's hits

    PrintHeading m_printHeading;
    background::Mailbox m_mailbox{this}; // the printing's progress and end
};
