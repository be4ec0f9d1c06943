// The page viewer: a document's pages one below the other in a scroll
// area, drawn from images that worker threads render with MuPDF. The GUI
// thread never waits for MuPDF: it draws what is rendered (an image of the
// old zoom, scaled, while the new one renders) and asks for the rest.
#pragma once

#include "pdf/PdfRenderParams.h"
#include "pdf/PdfTextPage.h"

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

class PdfDocument;
class PdfRenderQueue;
class PdfFinder;
class QPrinter;

class PageView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit PageView(QWidget *parent = nullptr);
    ~PageView() override;

    // Shows the document in `buffer` (the widget keeps its own copy; the
    // passwords are not used). 1 when MuPDF opened it; otherwise 0 and the
    // widget stays empty with a short notice.
    int OpenInMemory(const QByteArray &buffer, const QString &userPassword = {},
                     const QString &ownerPassword = {});
    void Close();
    // The print dialog, then the chosen pages at the printer's resolution.
    void PrintPage();
    // Prints the printer's page range (all pages when none) without a dialog,
    // on the calling thread. False when there is no document or the printer
    // cannot be painted on.
    bool printTo(QPrinter &printer);
    // The same on a worker thread with a document of its own, a progress
    // dialog with a cancel button shown meanwhile; printFinished tells the end.
    void printInBackground(const std::shared_ptr<QPrinter> &printer);

    // Document-wide find in reading order: 1 when found (PageNo then on the
    // hit's page, the hit selected), else 0. FindNext goes on after the last hit.
    int FindFirst(const QString &text);
    int FindNext();
    // Marks every hit of each word of the text on every page, replacing
    // earlier marks; the words are separated by blanks, as a catalogue
    // search hands over "混凝土 钢筋 ". Returns the number of hits once the
    // document's text is known; while it is still being read in the
    // background, the hits known so far, and searchCounted() gives the total
    // later.
    int Search(const QString &text);

    int PageNo() const;       // from 1; the page at the top of the view
    void SetPageNo(int page); // scrolls that page's top into view; clamped to 1..PageCount
    int PageCount() const;
    // 1.0 = actual size; in a fit mode, the fitted scale. Setting it switches to ZoomMode 1.
    double ZoomScale() const;
    void SetZoomScale(double scale);
    QString SelText() const; // the selected text in reading order
    short WorkMode() const;  // 0 drag (hand), 1 text selection
    void SetWorkMode(short mode);
    int ShowDocTree() const; // kept for the interface; there is no document tree pane
    void SetShowDocTree(int show);
    short ZoomMode() const; // 0 whole page, 1 custom (ZoomScale), 2 fit width
    void SetZoomMode(short mode);

    // A find that does not block the GUI thread: the pages of all hits of
    // `text` (from 1, one entry per hit, in reading order), reported by
    // findFinished. A new findAllAsync or cancelFind() stops the running one;
    // a cancelled find reports nothing.
    void findAllAsync(const QString &text);
    void cancelFind();

    // For tests and the benchmark: what the view asks the renderer for now,
    // whether that image is ready, and the way rendered images come back.
    PdfRenderParams renderParams(int pageIndex) const;
    bool hasPageImage(const PdfRenderParams &params) const;
    bool hasDocument() const;
    void acceptRenderedPage(const PdfRenderParams &params, const QImage &image);
    // The image cache's bound over all viewers of the process, in bytes.
    static qint64 imageCacheBound();

signals:
    // A key pressed in the widget: the Windows virtual-key code (Qt keys
    // translated in one table) and the modifiers held at that moment.
    void keyPressed(int virtualKey, Qt::KeyboardModifiers modifiers);
    void pageChanged(int page); // the user scrolled to another page (informational)
    // Progress of findAllAsync / Search's background reading of the text.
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
    struct PagePoint {
        int page = -1;
        QPointF point; // in points from the page's top-left
    };
    struct FindPosition {
        int page = 0;
        int index = 0;
    };

    // Layout
    double pixelsPerPoint() const; // at ZoomScale 1.0
    double currentScale() const;   // logical pixels per point now
    double fittedZoom(short mode) const;
    void relayout();
    QRect pageRect(int pageIndex) const; // in viewport coordinates
    int pageAtTop() const;
    PagePoint pagePointAt(const QPoint &viewportPos) const;
    QPointF toViewport(int pageIndex, const QPointF &point) const;
    void setZoomKeeping(double zoom, short mode, const QPoint &anchor);
    void scrollToPageTop(int pageIndex);

    // Rendering
    void scheduleWork();
    void requestWork();
    QList<int> visiblePages() const;
    void drawPage(QPainter &painter, int pageIndex, const QRect &rect);
    void drawMarks(QPainter &painter, int pageIndex, const QRect &rect);
    // Hits of the searched words in the page texts read so far.
    int indexedSearchHits(bool *complete = nullptr) const;
    void acceptText(int pageIndex, const PdfTextPage &text);
    void dropImages();

    // Text
    const PdfTextPage *textOf(int pageIndex) const;
    QString indexedText(int pageIndex);
    void selectRange(int page, const PdfTextRange &range);
    bool findFrom(FindPosition from);
    void startIndexing(const QString &searchText);
    PdfFinder *finder(); // made on first use

    void emitPageChangeIfMoved();

    std::unique_ptr<PdfDocument> m_document; // GUI-side instance: sizes, printing, sync find
    QByteArray m_bytes;
    QString m_notice; // drawn when there is no document to show
    quint64 m_documentSerial = 0;
    QList<QSizeF> m_pageSizes; // points
    QList<int> m_pageTops;     // layout pixels, at the current scale
    int m_layoutWidth = 0;
    int m_layoutHeight = 0;
    int m_pinnedPage = -1; // the page SetPageNo asked for, until the user scrolls
    int m_reportedPage = -1;
    bool m_scrollingByProgram = false;

    short m_zoomMode = 0;
    double m_zoom = 1.0; // the custom zoom (ZoomMode 1)
    short m_workMode = 0;
    int m_showDocTree = 0;

    std::unique_ptr<PdfRenderQueue> m_queue;
    std::unique_ptr<PdfFinder> m_finder;
    bool m_workScheduled = false;
    QHash<int, PdfTextPage> m_texts;       // pages near the view
    QList<std::optional<QString>> m_index; // every page's text, filled by finds

    Selection m_selection;
    QPoint m_dragStart;
    QPoint m_scrollAtDragStart;
    bool m_dragging = false;
    bool m_selecting = false;

    QString m_searchText;      // as Search was given it
    QStringList m_searchWords; // marked on every page
    QString m_findText;
    FindPosition m_findNext;
    quint64 m_findId = 0;         // of the find whose results are still wanted
    bool m_findForSearch = false; // that find counts Search's hits
};
