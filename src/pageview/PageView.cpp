#include "pageview/PageView.h"

#include "pdf/PdfDocument.h"
#include "pageview/PdfFinder.h"
#include "pageview/PdfRenderQueue.h"
#include "pageview/PdfViewerKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScrollBar>
#include <QStringList>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

namespace
{

constexpr int pageGap = 10;             // logical pixels between pages and around them
constexpr double maxImagePixels = 24e6; // one page image at most (device pixels)
constexpr double minZoom = 0.01;
constexpr double maxZoom = 16;
constexpr int textPagesKept = 6;   // page texts kept beyond the visible pages, each way
constexpr int printDpiLimit = 600; // pages print at the printer's resolution up to this
constexpr int printBandHeight = 512;

// The page images of every viewer in the process, least recently drawn
// dropped first. Only the GUI thread uses it.
class PageImageCache
{
public:
    static constexpr qint64 bound = 256ll << 20;

    static PageImageCache &instance()
    {
        static PageImageCache cache;
        return cache;
    }

    const QImage *find(quint64 document, const PdfRenderParams &params)
    {
        const auto it = m_entries.find(Key{document, params});
        if (it == m_entries.end())
            return nullptr;
        it->lastUse = ++m_clock;
        return &it->image;
    }

    // The image of the page at another scale that is closest to `params`.
    const QImage *nearest(quint64 document, const PdfRenderParams &params) const
    {
        const QImage *best = nullptr;
        double bestRatio = 0;
        for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
            if (it.key().document != document || it.key().params.page != params.page ||
                it->image.isNull())
                continue;
            const double ratio = std::abs(std::log(it.key().params.scale / params.scale));
            if (!best || ratio < bestRatio) {
                best = &it->image;
                bestRatio = ratio;
            }
        }
        return best;
    }

    void insert(quint64 document, const PdfRenderParams &params, const QImage &image)
    {
        const Key key{document, params};
        remove(key);
        m_entries.insert(key, Entry{image, ++m_clock});
        m_bytes += image.sizeInBytes();
        while (m_bytes > bound && m_entries.size() > 1)
            remove(oldestExcept(key));
    }

    void removeDocument(quint64 document)
    {
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (it.key().document == document) {
                m_bytes -= it->image.sizeInBytes();
                it = m_entries.erase(it);
            } else {
                ++it;
            }
        }
    }

private:
    struct Key {
        quint64 document;
        PdfRenderParams params;
        friend bool operator==(const Key &, const Key &) = default;
        friend size_t qHash(const Key &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.document, key.params);
        }
    };
    struct Entry {
        QImage image;
        quint64 lastUse;
    };

    void remove(const Key &key)
    {
        const auto it = m_entries.find(key);
        if (it != m_entries.end()) {
            m_bytes -= it->image.sizeInBytes();
            m_entries.erase(it);
        }
    }

    Key oldestExcept(const Key &kept) const
    {
        Key oldest = kept;
        quint64 oldestUse = ~quint64(0);
        for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
            if (!(it.key() == kept) && it->lastUse < oldestUse) {
                oldest = it.key();
                oldestUse = it->lastUse;
            }
        return oldest;
    }

    QHash<Key, Entry> m_entries;
    qint64 m_bytes = 0;
    quint64 m_clock = 0;
};

quint64 nextDocumentSerial()
{
    static quint64 serial = 0;
    return ++serial;
}

const QColor backgroundColor(0x8a, 0x8d, 0x91);
const QColor selectionColor(0, 110, 220, 80);
const QColor markColor(255, 190, 0, 110);

// The runs of text between blanks (spaces, ideographic spaces, tabs).
QStringList blankSeparatedWords(const QString &text)
{
    QStringList words;
    QString word;
    for (const QChar c : text) {
        if (c.isSpace()) {
            if (!word.isEmpty() && !words.contains(word))
                words.append(word);
            word.clear();
        } else {
            word.append(c);
        }
    }
    if (!word.isEmpty() && !words.contains(word))
        words.append(word);
    return words;
}

} // namespace

PageView::PageView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    // Always there, so fitting the width does not make it come and go.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setCursor(Qt::OpenHandCursor);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(40);
    horizontalScrollBar()->setSingleStep(40);
}

PageView::~PageView()
{
    Close();
}

// ---------------------------------------------------------------- document

int PageView::OpenInMemory(const QByteArray &buffer, const QString &, const QString &)
{
    Close();
    // A copy of our own: the caller may free or reuse its buffer right away.
    // Implicit sharing gives that without a second allocation of the whole
    // document (a caller that writes to its buffer detaches from ours); only
    // raw data that the caller owns is copied.
    m_bytes = buffer;
    if (!m_bytes.data_ptr().d_ptr())
        m_bytes = QByteArray(buffer.constData(), buffer.size());
    try {
        auto document = std::make_unique<PdfDocument>(PdfDocument::fromData(m_bytes));
        m_pageSizes = document->pageSizes();
        m_document = std::move(document);
    } catch (const PdfError &) {
        m_bytes.clear();
        m_pageSizes.clear();
        m_notice = QStringLiteral("无法打开此文档");
        relayout();
        viewport()->update();
        return 0;
    }
    m_documentSerial = nextDocumentSerial();
    m_index = QList<std::optional<QString>>(m_pageSizes.size());
    m_queue = std::make_unique<PdfRenderQueue>(m_bytes);
    connect(m_queue.get(), &PdfRenderQueue::rendered, this, &PageView::acceptRenderedPage);
    connect(m_queue.get(), &PdfRenderQueue::textRead, this, &PageView::acceptText);
    relayout();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue((horizontalScrollBar()->maximum()) / 2);
    m_reportedPage = 0;
    scheduleWork();
    viewport()->update();
    // A viewer its owner keeps hidden is only there to find: it reads the
    // text of every page right away, so that the user's find answers at once.
    if (testAttribute(Qt::WA_WState_ExplicitShowHide) && isHidden())
        finder()->readAhead();
    return 1;
}

void PageView::Close()
{
    m_finder.reset();
    m_queue.reset();
    if (m_documentSerial)
        PageImageCache::instance().removeDocument(m_documentSerial);
    m_documentSerial = 0;
    m_document.reset();
    m_bytes.clear();
    m_notice.clear();
    m_pageSizes.clear();
    m_texts.clear();
    m_index.clear();
    m_selection = {};
    m_searchText.clear();
    m_searchWords.clear();
    m_findText.clear();
    m_pinnedPage = -1;
    m_reportedPage = -1;
    relayout();
    viewport()->update();
}

bool PageView::hasDocument() const
{
    return m_document != nullptr;
}

int PageView::PageCount() const
{
    return int(m_pageSizes.size());
}

// ------------------------------------------------------------------ layout

double PageView::pixelsPerPoint() const
{
    return logicalDpiX() / 72.0;
}

double PageView::fittedZoom(short mode) const
{
    if (m_pageSizes.isEmpty())
        return 1.0;
    qreal widest = 0, tallest = 0;
    for (const QSizeF &size : m_pageSizes) {
        widest = std::max(widest, size.width());
        tallest = std::max(tallest, size.height());
    }
    const double ppp = pixelsPerPoint();
    const double byWidth = (viewport()->width() - 2 * pageGap) / (std::max(widest, 1.0) * ppp);
    double zoom = byWidth;
    if (mode == 0)
        zoom = std::min(byWidth,
                        (viewport()->height() - 2 * pageGap) / (std::max(tallest, 1.0) * ppp));
    return std::clamp(zoom, minZoom, maxZoom);
}

double PageView::ZoomScale() const
{
    return m_zoomMode == 1 ? m_zoom : fittedZoom(m_zoomMode);
}

double PageView::currentScale() const
{
    return ZoomScale() * pixelsPerPoint();
}

void PageView::relayout()
{
    const double scale = currentScale();
    m_pageTops.clear();
    int y = pageGap;
    int widest = 0;
    for (const QSizeF &size : m_pageSizes) {
        m_pageTops.append(y);
        y += int(std::lround(size.height() * scale)) + pageGap;
        widest = std::max(widest, int(std::lround(size.width() * scale)));
    }
    m_layoutHeight = m_pageSizes.isEmpty() ? 0 : y;
    m_layoutWidth = m_pageSizes.isEmpty() ? 0 : widest + 2 * pageGap;
    const QSize view = viewport()->size();
    verticalScrollBar()->setRange(0, std::max(0, m_layoutHeight - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    horizontalScrollBar()->setRange(0, std::max(0, m_layoutWidth - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
}

QRect PageView::pageRect(int pageIndex) const
{
    const double scale = currentScale();
    const QSizeF &size = m_pageSizes.at(pageIndex);
    const int width = int(std::lround(size.width() * scale));
    const int height = int(std::lround(size.height() * scale));
    const int area = std::max(viewport()->width(), m_layoutWidth);
    return QRect((area - width) / 2 - horizontalScrollBar()->value(),
                 m_pageTops.at(pageIndex) - verticalScrollBar()->value(), width, height);
}

int PageView::pageAtTop() const
{
    if (m_pageTops.isEmpty())
        return -1;
    // The page whose top, less the gap above it, has scrolled past the view's top.
    const int top = verticalScrollBar()->value() + pageGap;
    const auto after = std::upper_bound(m_pageTops.begin(), m_pageTops.end(), top);
    return std::max(0, int(after - m_pageTops.begin()) - 1);
}

PageView::PagePoint PageView::pagePointAt(const QPoint &viewportPos) const
{
    if (m_pageTops.isEmpty())
        return {};
    const int y = viewportPos.y() + verticalScrollBar()->value();
    const auto after = std::upper_bound(m_pageTops.begin(), m_pageTops.end(), y);
    int page = std::max(0, int(after - m_pageTops.begin()) - 1);
    // In the gap above a page: nearer to that page than to the one before.
    if (page + 1 < m_pageTops.size() && y > m_pageTops.at(page + 1) - pageGap / 2)
        ++page;
    const QRect rect = pageRect(page);
    const double scale = currentScale();
    return {page, QPointF((viewportPos.x() - rect.left()) / scale,
                          (viewportPos.y() - rect.top()) / scale)};
}

QPointF PageView::toViewport(int pageIndex, const QPointF &point) const
{
    const QRect rect = pageRect(pageIndex);
    return rect.topLeft() + point * currentScale();
}

void PageView::setZoomKeeping(double zoom, short mode, const QPoint &anchor)
{
    const PagePoint kept = pagePointAt(anchor);
    m_zoomMode = mode;
    if (mode == 1)
        m_zoom = std::clamp(zoom, minZoom, maxZoom);
    relayout();
    if (m_pinnedPage >= 0) {
        scrollToPageTop(m_pinnedPage);
    } else if (kept.page >= 0) {
        const QPointF now = toViewport(kept.page, kept.point);
        m_scrollingByProgram = true;
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() +
                                        int(std::lround(now.x() - anchor.x())));
        verticalScrollBar()->setValue(verticalScrollBar()->value() +
                                      int(std::lround(now.y() - anchor.y())));
        m_scrollingByProgram = false;
    }
    viewport()->update();
    scheduleWork();
}

void PageView::SetZoomScale(double scale)
{
    setZoomKeeping(scale, 1, QPoint(viewport()->width() / 2, 0));
}

short PageView::ZoomMode() const
{
    return m_zoomMode;
}

void PageView::SetZoomMode(short mode)
{
    if (mode != 0 && mode != 1 && mode != 2)
        return;
    setZoomKeeping(m_zoom, mode, QPoint(viewport()->width() / 2, 0));
}

void PageView::scrollToPageTop(int pageIndex)
{
    m_scrollingByProgram = true;
    verticalScrollBar()->setValue(m_pageTops.at(pageIndex) - pageGap);
    m_scrollingByProgram = false;
}

int PageView::PageNo() const
{
    if (m_pageSizes.isEmpty())
        return 0;
    return (m_pinnedPage >= 0 ? m_pinnedPage : pageAtTop()) + 1;
}

void PageView::SetPageNo(int page)
{
    if (m_pageSizes.isEmpty())
        return;
    const int index = std::clamp(page, 1, PageCount()) - 1;
    scrollToPageTop(index);
    // The last pages cannot always scroll up to the top; the page asked
    // for stays the current page until the user scrolls.
    m_pinnedPage = index;
    m_reportedPage = index;
    viewport()->update();
    scheduleWork();
}

void PageView::emitPageChangeIfMoved()
{
    const int page = PageNo() - 1;
    if (page >= 0 && page != m_reportedPage) {
        m_reportedPage = page;
        emit pageChanged(page + 1);
    }
}

void PageView::scrollContentsBy(int, int)
{
    if (!m_scrollingByProgram)
        m_pinnedPage = -1;
    viewport()->update();
    scheduleWork();
    if (!m_scrollingByProgram)
        emitPageChangeIfMoved();
}

void PageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Keep the point at the top middle of the view where it is; fit modes refit.
    setZoomKeeping(m_zoom, m_zoomMode, QPoint(viewport()->width() / 2, 0));
}

void PageView::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    relayout();
    scheduleWork();
}

// --------------------------------------------------------------- rendering

PdfRenderParams PageView::renderParams(int pageIndex) const
{
    PdfRenderParams params;
    params.page = pageIndex;
    params.scale = currentScale();
    params.dpr = devicePixelRatioF();
    // Beyond this size a page is drawn from a smaller image, scaled up:
    // memory stays bounded at any zoom.
    const QSizeF &size = m_pageSizes.at(pageIndex);
    const double pixels = size.width() * size.height() * std::pow(params.scale * params.dpr, 2);
    if (pixels > maxImagePixels)
        params.scale *= std::sqrt(maxImagePixels / pixels);
    return params;
}

bool PageView::hasPageImage(const PdfRenderParams &params) const
{
    return PageImageCache::instance().find(m_documentSerial, params) != nullptr;
}

qint64 PageView::imageCacheBound()
{
    return PageImageCache::bound;
}

QList<int> PageView::visiblePages() const
{
    QList<int> pages;
    if (m_pageTops.isEmpty() || !isVisible())
        return pages;
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    auto it = std::upper_bound(m_pageTops.begin(), m_pageTops.end(), top);
    int page = std::max(0, int(it - m_pageTops.begin()) - 1);
    for (; page < m_pageTops.size() && m_pageTops.at(page) < bottom; ++page)
        if (pageRect(page).bottom() >= 0)
            pages.append(page);
    return pages;
}

void PageView::scheduleWork()
{
    if (m_workScheduled || !m_queue)
        return;
    m_workScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_workScheduled = false;
        requestWork();
    });
}

void PageView::requestWork()
{
    if (!m_queue)
        return;
    const QList<int> visible = visiblePages();
    QList<PdfJob> jobs;
    auto wantImage = [&](int page) {
        if (page < 0 || page >= PageCount())
            return;
        const PdfRenderParams params = renderParams(page);
        if (!hasPageImage(params))
            jobs.append({PdfJob::Render, params});
    };
    for (int page : visible)
        wantImage(page);
    const bool allDrawn = jobs.isEmpty();
    for (int page : visible)
        if (!m_texts.contains(page))
            jobs.append({PdfJob::Text, renderParams(page)});
    if (!visible.isEmpty()) {
        // The neighbours, so that turning a page shows it at once.
        wantImage(visible.back() + 1);
        wantImage(visible.front() - 1);
        wantImage(visible.back() + 2);
    }
    m_queue->setWanted(jobs);

    if (!visible.isEmpty()) {
        const int first = visible.front() - textPagesKept;
        const int last = visible.back() + textPagesKept;
        m_texts.removeIf(
            [&](const auto &entry) { return entry.key() < first || entry.key() > last; });
    }
    if (allDrawn && !visible.isEmpty())
        emit visiblePagesRendered();
}

void PageView::acceptRenderedPage(const PdfRenderParams &params, const QImage &image)
{
    // Made for another zoom, screen or document: nobody wants it any more.
    if (!m_document || params.page < 0 || params.page >= PageCount() ||
        !(params == renderParams(params.page)))
        return;
    QImage stored = image;
    if (stored.isNull()) {
        // The page cannot be drawn: a blank page stands for it, so that it is
        // not asked for again and again.
        QSize size = (QSizeF(m_pageSizes.at(params.page)) * params.scale).toSize();
        stored = QImage(size.boundedTo(QSize(64, 64)), QImage::Format_ARGB32_Premultiplied);
        stored.fill(Qt::white);
    }
    PageImageCache::instance().insert(m_documentSerial, params, stored);
    viewport()->update();
    scheduleWork();
}

void PageView::acceptText(int pageIndex, const PdfTextPage &text)
{
    if (pageIndex < 0 || pageIndex >= PageCount())
        return;
    m_texts.insert(pageIndex, text);
    if (!m_index.at(pageIndex))
        m_index[pageIndex] = text.text;
    viewport()->update();
}

void PageView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), backgroundColor);
    if (!m_document) {
        if (!m_notice.isEmpty()) {
            painter.setPen(Qt::white);
            painter.drawText(viewport()->rect(), Qt::AlignCenter, m_notice);
        }
        return;
    }
    for (int page : visiblePages()) {
        const QRect rect = pageRect(page);
        painter.fillRect(rect.translated(2, 2), QColor(0, 0, 0, 60)); // a faint shadow
        drawPage(painter, page, rect);
        drawMarks(painter, page, rect);
    }
}

void PageView::drawPage(QPainter &painter, int pageIndex, const QRect &rect)
{
    PageImageCache &cache = PageImageCache::instance();
    const PdfRenderParams params = renderParams(pageIndex);
    const QImage *exact = cache.find(m_documentSerial, params);
    const bool exactFits = exact && params.scale == currentScale();
    if (exactFits) {
        painter.fillRect(rect, Qt::white);
        painter.drawImage(rect.topLeft(), *exact);
        return;
    }
    painter.fillRect(rect, Qt::white);
    const QImage *other = exact ? exact : cache.nearest(m_documentSerial, params);
    if (other) {
        // The image of another zoom, scaled, until this zoom's arrives.
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(rect), *other);
        painter.restore();
    }
}

void PageView::drawMarks(QPainter &painter, int pageIndex, const QRect &rect)
{
    const PdfTextPage *text = textOf(pageIndex);
    if (!text)
        return;
    const double scale = currentScale();
    auto fill = [&](const QList<QRectF> &boxes, const QColor &color) {
        for (const QRectF &box : boxes)
            painter.fillRect(QRectF(rect.topLeft() + box.topLeft() * scale, box.size() * scale),
                             color);
    };
    for (const QString &word : m_searchWords)
        for (const PdfTextRange &hit : findInText(text->text, word))
            fill(text->highlight(hit), markColor);
    if (!m_selection.isEmpty()) {
        const auto [startPage, startIndex, endPage, endIndex] = m_selection.inReadingOrder();
        if (pageIndex < startPage || pageIndex > endPage)
            return;
        const int from = pageIndex == startPage ? startIndex : 0;
        const int to = pageIndex == endPage ? endIndex : int(text->text.size());
        fill(text->highlight({from, to - from}), selectionColor);
    }
}

// -------------------------------------------------------------------- text

const PdfTextPage *PageView::textOf(int pageIndex) const
{
    const auto it = m_texts.constFind(pageIndex);
    return it == m_texts.constEnd() ? nullptr : &*it;
}

QString PageView::indexedText(int pageIndex)
{
    if (const PdfTextPage *text = textOf(pageIndex))
        return text->text;
    if (!m_index.at(pageIndex)) {
        try {
            m_index[pageIndex] = m_document->pageText(pageIndex);
        } catch (const PdfError &) {
            m_index[pageIndex] = QString();
        }
    }
    return *m_index.at(pageIndex);
}

QString PageView::SelText() const
{
    if (m_selection.isEmpty() || !m_document)
        return {};
    const auto [startPage, startIndex, endPage, endIndex] = m_selection.inReadingOrder();
    QStringList parts;
    for (int page = startPage; page <= endPage; ++page) {
        QString text;
        if (const PdfTextPage *known = textOf(page))
            text = known->text;
        else if (m_index.at(page))
            text = *m_index.at(page);
        const int from = page == startPage ? startIndex : 0;
        const int to = page == endPage ? endIndex : int(text.size());
        parts.append(text.mid(from, std::max(0, to - from)));
    }
    return parts.join(QLatin1Char('\n'));
}

void PageView::selectRange(int page, const PdfTextRange &range)
{
    m_selection = {page, range.start, page, range.start + range.length};
    viewport()->update();
}

bool PageView::findFrom(FindPosition from)
{
    if (!m_document || m_findText.isEmpty())
        return false;
    for (int page = from.page; page < PageCount(); ++page) {
        const QString text = indexedText(page);
        const qsizetype at =
            text.indexOf(m_findText, page == from.page ? from.index : 0, Qt::CaseInsensitive);
        if (at < 0)
            continue;
        m_findNext = {page, int(at + m_findText.size())};
        SetPageNo(page + 1);
        selectRange(page, {int(at), int(m_findText.size())});
        return true;
    }
    m_findNext = {PageCount(), 0};
    return false;
}

int PageView::FindFirst(const QString &text)
{
    m_findText = text.trimmed();
    return findFrom({0, 0}) ? 1 : 0;
}

int PageView::FindNext()
{
    return findFrom(m_findNext) ? 1 : 0;
}

int PageView::Search(const QString &text)
{
    m_searchText = text.trimmed();
    m_searchWords = blankSeparatedWords(m_searchText);
    viewport()->update();
    if (!m_document || m_searchWords.isEmpty())
        return 0;
    bool complete = true;
    const int count = indexedSearchHits(&complete);
    if (!complete)
        startIndexing(m_searchWords.first());
    return count;
}

int PageView::indexedSearchHits(bool *complete) const
{
    int count = 0;
    for (const std::optional<QString> &page : m_index) {
        if (!page) {
            if (complete)
                *complete = false;
            continue;
        }
        for (const QString &word : m_searchWords)
            count += int(findInText(*page, word).size());
    }
    return count;
}

PdfFinder *PageView::finder()
{
    if (m_finder)
        return m_finder.get();
    m_finder = std::make_unique<PdfFinder>(m_bytes, PageCount());
    connect(m_finder.get(), &PdfFinder::pageTextRead, this,
            [this](int page, const QString &pageText) {
                if (page >= 0 && page < m_index.size() && !m_index.at(page))
                    m_index[page] = pageText;
            });
    connect(m_finder.get(), &PdfFinder::progress, this, [this](quint64 id, int done, int count) {
        if (id == m_findId && !m_findForSearch)
            emit findProgress(done, count);
    });
    connect(m_finder.get(), &PdfFinder::finished, this,
            [this](quint64 id, const QString &found, const QList<int> &hitPages) {
                if (id != m_findId)
                    return;
                if (m_findForSearch) {
                    // Reading for that find has made every page's text known.
                    emit searchCounted(m_searchText, indexedSearchHits());
                    return;
                }
                QList<int> pages;
                for (int page : hitPages)
                    pages.append(page + 1);
                emit findFinished(found, pages);
            });
    return m_finder.get();
}

void PageView::startIndexing(const QString &searchText)
{
    findAllAsync(searchText);
    m_findForSearch = true; // reported as a count, not as a find
}

void PageView::findAllAsync(const QString &text)
{
    m_findForSearch = false;
    if (!m_document) {
        QTimer::singleShot(0, this, [this, text] { emit findFinished(text, {}); });
        return;
    }
    finder()->find(text.trimmed(), ++m_findId);
}

void PageView::cancelFind()
{
    if (m_finder)
        m_finder->cancel();
    ++m_findId; // whatever is still on its way is not reported
}

// ------------------------------------------------------------------- modes

short PageView::WorkMode() const
{
    return m_workMode;
}

void PageView::SetWorkMode(short mode)
{
    if (mode != 0 && mode != 1)
        return;
    m_workMode = mode;
    viewport()->setCursor(mode == 0 ? Qt::OpenHandCursor : Qt::IBeamCursor);
}

int PageView::ShowDocTree() const
{
    return m_showDocTree;
}

void PageView::SetShowDocTree(int show)
{
    m_showDocTree = show;
}

// ------------------------------------------------------------------- input

void PageView::wheelEvent(QWheelEvent *event)
{
    if (!event->modifiers().testFlag(Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0 && m_document)
        setZoomKeeping(ZoomScale() * std::pow(1.1, steps), 1, event->position().toPoint());
    event->accept();
}

void PageView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_document)
        return;
    if (m_workMode == 0) {
        m_dragging = true;
        m_dragStart = event->position().toPoint();
        m_scrollAtDragStart = {horizontalScrollBar()->value(), verticalScrollBar()->value()};
        viewport()->setCursor(Qt::ClosedHandCursor);
        return;
    }
    const PagePoint at = pagePointAt(event->position().toPoint());
    m_selection = {};
    if (const PdfTextPage *text = textOf(at.page)) {
        const int index = text->boundaryAt(at.point);
        m_selection = {at.page, index, at.page, index};
        m_selecting = true;
    }
    viewport()->update();
}

void PageView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_dragging) {
        const QPoint moved = pos - m_dragStart;
        horizontalScrollBar()->setValue(m_scrollAtDragStart.x() - moved.x());
        verticalScrollBar()->setValue(m_scrollAtDragStart.y() - moved.y());
        return;
    }
    if (!m_selecting)
        return;
    const PagePoint at = pagePointAt(pos);
    if (const PdfTextPage *text = textOf(at.page)) {
        m_selection.focusPage = at.page;
        m_selection.focusIndex = text->boundaryAt(at.point);
        viewport()->update();
    }
}

void PageView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_dragging)
        viewport()->setCursor(Qt::OpenHandCursor);
    m_dragging = false;
    m_selecting = false;
}

void PageView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_workMode != 1)
        return;
    const PagePoint at = pagePointAt(event->position().toPoint());
    if (const PdfTextPage *text = textOf(at.page)) {
        const PdfTextRange word = text->wordAt(at.point);
        if (word.length > 0)
            selectRange(at.page, word);
    }
}

void PageView::keyPressEvent(QKeyEvent *event)
{
    // The keys are the owner's: it gets them as Windows virtual-key codes.
    if (const int key = windowsVirtualKey(event->key(), event->modifiers()))
        emit keyPressed(key, event->modifiers());
    event->accept();
}

// ---------------------------------------------------------------- printing

namespace
{

// The pages (from 1) the printer asks for: its range, or every page.
std::pair<int, int> printRange(const QPrinter &printer, int pageCount)
{
    if (printer.fromPage() > 0 && printer.toPage() > 0) {
        const int first = std::clamp(printer.fromPage(), 1, pageCount);
        return {first, std::clamp(printer.toPage(), first, pageCount)};
    }
    return {1, pageCount};
}

// Prints pages first..last (from 1) of `document` at the printer's
// resolution (up to printDpiLimit), each at actual size when it fits the
// paper, else shrunk to fit, in bands so that little memory is needed.
// `goOn(page)` is asked before each page; false stops the printing.
bool printPages(const PdfDocument &document, const QList<QSizeF> &sizes, QPrinter &printer,
                int first, int last, const std::function<bool(int)> &goOn)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const int dpi = printer.resolution();
    const int renderDpi = std::min(dpi, printDpiLimit);
    const double toPrinter = double(dpi) / renderDpi;
    const QRect paper = printer.pageLayout().paintRectPixels(dpi);
    for (int page = first - 1; page < last; ++page) {
        if (!goOn(page + 1)) {
            printer.abort();
            return false;
        }
        if (page > first - 1)
            printer.newPage();
        const QSizeF points = sizes.at(page);
        const double fit = std::min(
            {dpi / 72.0, paper.width() / points.width(), paper.height() / points.height()});
        const QSizeF target = points * fit;
        const QPointF origin((paper.width() - target.width()) / 2,
                             (paper.height() - target.height()) / 2);
        PdfRenderParams params;
        params.page = page;
        params.scale = fit / toPrinter;
        try {
            const QSize full = document.renderSize(params);
            for (int y = 0; y < full.height(); y += printBandHeight) {
                const QImage band =
                    document.renderArea(params, QRect(0, y, full.width(), printBandHeight));
                painter.drawImage(QRectF(origin.x(), origin.y() + y * toPrinter,
                                         band.width() * toPrinter, band.height() * toPrinter),
                                  band);
            }
        } catch (const PdfError &) {
            // a page that cannot be drawn prints blank
        }
    }
    return painter.end();
}

} // namespace

void PageView::PrintPage()
{
    if (!m_document)
        return;
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setFromTo(1, PageCount());
    QPrintDialog dialog(printer.get(), this);
    dialog.setMinMax(1, PageCount());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (printer->printRange() == QPrinter::CurrentPage)
        printer->setFromTo(PageNo(), PageNo());
    printInBackground(printer);
}

void PageView::printInBackground(const std::shared_ptr<QPrinter> &printer)
{
    // Printing renders every page at the printer's resolution: seconds a
    // page. A worker thread does it with a document of its own (painting on
    // a QPrinter is allowed off the GUI thread); the window shows progress
    // and can stop it.
    const auto [first, last] = printRange(*printer, PageCount());
    auto *progress = new QProgressDialog(QStringLiteral("正在打印..."), QStringLiteral("取消"),
                                         first - 1, last, this);
    progress->setWindowTitle(QStringLiteral("打印"));
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(0);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    connect(progress, &QProgressDialog::canceled, progress, [cancelled] { *cancelled = true; });
    QPointer<QProgressDialog> shown(progress);
    QPointer<PageView> viewer(this);
    // Runs on the GUI thread; `done` once, at the end.
    auto report = [shown, viewer](int value, bool done, bool printed) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [shown, viewer, value, done, printed] {
                if (shown)
                    shown->setValue(value);
                if (done && shown)
                    shown->close();
                if (done && viewer)
                    emit viewer->printFinished(printed);
            },
            Qt::QueuedConnection);
    };
    std::thread([printer, bytes = m_bytes, sizes = m_pageSizes, first, last, cancelled, report] {
        bool printed = false;
        try {
            const PdfDocument document = PdfDocument::fromData(bytes);
            printed = printPages(document, sizes, *printer, first, last, [&](int page) {
                report(page - 1, false, false);
                return !*cancelled;
            });
        } catch (const PdfError &) {
        }
        report(last, true, printed);
    }).detach();
}

bool PageView::printTo(QPrinter &printer)
{
    if (!m_document)
        return false;
    const auto [first, last] = printRange(printer, PageCount());
    return printPages(*m_document, m_pageSizes, printer, first, last, [](int) { return true; });
}
