#include "pageview/PageView.h"

#include "pageview/PageImageCache.h"
#include "pageview/PdfFinder.h"
#include "pageview/PdfRenderQueue.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace
{

constexpr int pageGap = 10;             // logical pixels between pages and around them
constexpr double maxImagePixels = 24e6; // one page image at most (device pixels)
constexpr double minZoom = 0.01;
constexpr double maxZoom = 16;
// The layout's height and width in logical pixels stay below this, so that
// they fit the scroll bars' int with room for the view's own arithmetic.
constexpr double maxLayoutPixels = 1 << 30;
constexpr int textPagesKept = 6; // page texts kept beyond the visible pages, each way

// The device pixels of a page's image: each side rounded up, as the image
// is made, and never below one. A page a point high and miles wide still
// makes a row of pixels as long as the page.
double imagePixels(const QSizeF &points, double devicePixelsPerPoint)
{
    return std::max(1.0, std::ceil(points.width() * devicePixelsPerPoint)) *
           std::max(1.0, std::ceil(points.height() * devicePixelsPerPoint));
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
    closeDocument();
}

// ---------------------------------------------------------------- document

void PageView::openDocument(SharedDocumentSource source)
{
    closeDocument();
    m_source = std::move(source);
    m_opening = true;
    m_documentSerial = PageImageCache::nextDocumentSerial();
    // The render queue's first worker parses the document and reports its
    // page sizes; it renders the pages afterwards.
    m_queue = std::make_unique<PdfRenderQueue>(m_source);
    connect(m_queue.get(), &PdfRenderQueue::opened, this, &PageView::acceptOpened);
    connect(m_queue.get(), &PdfRenderQueue::rendered, this, &PageView::acceptRenderedPage);
    connect(m_queue.get(), &PdfRenderQueue::textRead, this, &PageView::acceptText);
    connect(m_queue.get(), &PdfRenderQueue::textRead, this, &PageView::scrollToHit);
}

void PageView::acceptOpened(bool ok, const QList<QSizeF> &pageSizes)
{
    m_opening = false;
    if (!ok) {
        m_queue.reset();
        m_source.reset();
        m_notice = QStringLiteral("无法打开此文档");
        relayout();
        viewport()->update();
        emit documentOpened(false);
        return;
    }
    m_opened = true;
    setPageSizes(pageSizes);
    if (m_pageSizes.isEmpty())
        m_notice = QStringLiteral("此文档没有页面");
    m_index = QList<std::optional<QString>>(m_pageSizes.size());
    relayout();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue((horizontalScrollBar()->maximum()) / 2);
    m_reportedPage = 0;
    scheduleWork();
    viewport()->update();
    emit documentOpened(true);
}

bool PageView::isOpening() const
{
    return m_opening;
}

void PageView::closeDocument()
{
    m_finder.reset();
    m_queue.reset();
    if (m_documentSerial)
        PageImageCache::instance().removeDocument(m_documentSerial);
    m_documentSerial = 0;
    m_opening = false;
    m_opened = false;
    m_source.reset();
    m_notice.clear();
    m_pageSizes.clear();
    m_unreadablePages.clear();
    m_pointsHigh = m_pointsWide = 0;
    m_texts.clear();
    m_index.clear();
    m_links.clear();
    m_linksWanted.clear();
    ++m_linkSerial;
    m_selection = {};
    m_searchText.clear();
    m_searchWords.clear();
    m_pinnedPage = -1;
    m_reportedPage = -1;
    m_hit.reset();
    relayout();
    viewport()->update();
}

bool PageView::hasDocument() const
{
    return m_opened;
}

int PageView::pageCount() const
{
    return int(m_pageSizes.size());
}

// A page whose size cannot be read takes the size of the nearest readable
// page before it (or of A4), and shows a notice in its place.
void PageView::setPageSizes(const QList<QSizeF> &pageSizes)
{
    QSizeF substitute(595, 842);
    for (const QSizeF &size : pageSizes)
        if (size.isValid()) {
            substitute = size;
            break;
        }
    m_pageSizes = pageSizes;
    for (qsizetype i = 0; i < m_pageSizes.size(); ++i) {
        if (m_pageSizes.at(i).isValid()) {
            substitute = m_pageSizes.at(i);
        } else {
            m_pageSizes[i] = substitute;
            m_unreadablePages.insert(int(i));
        }
    }
    m_pointsHigh = m_pointsWide = 0;
    for (const QSizeF &size : m_pageSizes) {
        m_pointsHigh += size.height();
        m_pointsWide = std::max(m_pointsWide, size.width());
    }
}

// ------------------------------------------------------------------ layout

double PageView::pixelsPerPoint() const
{
    return logicalDpiX() / 72.0;
}

double PageView::fittedZoom(ZoomMode mode) const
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
    if (mode == ZoomMode::WholePage)
        zoom = std::min(byWidth,
                        (viewport()->height() - 2 * pageGap) / (std::max(tallest, 1.0) * ppp));
    return std::clamp(zoom, minZoom, largestZoom());
}

// At most maxZoom, and less for a document whose layout would not fit the
// scroll bars at that zoom (hundreds of very tall pages).
double PageView::largestZoom() const
{
    const double ppp = pixelsPerPoint();
    const double gaps = pageGap * (double(m_pageSizes.size()) + 1);
    const double byHeight = (maxLayoutPixels - gaps) / std::max(m_pointsHigh * ppp, 1.0);
    const double byWidth = maxLayoutPixels / std::max(m_pointsWide * ppp, 1.0);
    return std::max(minZoom, std::min({maxZoom, byHeight, byWidth}));
}

double PageView::zoomScale() const
{
    return m_zoomMode == ZoomMode::Custom ? m_zoom : fittedZoom(m_zoomMode);
}

double PageView::currentScale() const
{
    return zoomScale() * pixelsPerPoint();
}

void PageView::relayout()
{
    const double scale = currentScale();
    m_pageTops.clear();
    // Summed in 64 bits: the zoom keeps the total below maxLayoutPixels, but
    // a sum in int would wrap before any check could see it.
    qint64 y = pageGap;
    qint64 widest = 0;
    for (const QSizeF &size : m_pageSizes) {
        m_pageTops.append(int(std::min<qint64>(y, maxLayoutPixels)));
        y += std::llround(size.height() * scale) + pageGap;
        widest = std::max(widest, qint64(std::llround(size.width() * scale)));
    }
    m_layoutHeight = m_pageSizes.isEmpty() ? 0 : int(std::min<qint64>(y, maxLayoutPixels));
    m_layoutWidth =
        m_pageSizes.isEmpty() ? 0 : int(std::min<qint64>(widest + 2 * pageGap, maxLayoutPixels));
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

PageView::PagePoint PageView::viewTop() const
{
    const auto [page, top] = topPoint();
    return {page, QPointF(0, std::max(0.0, top))}; // in the gap above a page: its top
}

PageView::PagePoint PageView::viewBottom() const
{
    return pagePointAt(QPoint(0, viewport()->height()));
}

QPointF PageView::toViewport(int pageIndex, const QPointF &point) const
{
    const QRect rect = pageRect(pageIndex);
    return rect.topLeft() + point * currentScale();
}

void PageView::setZoomKeeping(double zoom, ZoomMode mode, const QPoint &anchor)
{
    const PagePoint kept = pagePointAt(anchor);
    const ZoomMode modeBefore = m_zoomMode;
    m_zoomMode = mode;
    if (mode == ZoomMode::Custom)
        m_zoom = std::clamp(zoom, minZoom, largestZoom());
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
    emitPageChangeIfMoved();
    // Compared with the scale last reported, not with the one before this
    // call: on a resize a fit's scale has already followed the new width.
    if (m_zoomMode != modeBefore || zoomScale() != m_reportedScale) {
        m_reportedScale = zoomScale();
        emit zoomChanged();
    }
}

void PageView::setZoomScale(double scale)
{
    setZoomKeeping(scale, ZoomMode::Custom, QPoint(viewport()->width() / 2, 0));
}

PageView::ZoomMode PageView::zoomMode() const
{
    return m_zoomMode;
}

void PageView::setZoomMode(ZoomMode mode)
{
    setZoomKeeping(m_zoom, mode, QPoint(viewport()->width() / 2, 0));
}

void PageView::scrollToPageTop(int pageIndex)
{
    const double below = pageIndex == m_pinnedPage ? m_pinnedTop * currentScale() : 0;
    m_scrollingByProgram = true;
    verticalScrollBar()->setValue(m_pageTops.at(pageIndex) - pageGap + int(std::lround(below)));
    m_scrollingByProgram = false;
}

int PageView::pageNumber() const
{
    if (m_pageSizes.isEmpty())
        return 0;
    return (m_pinnedPage >= 0 ? m_pinnedPage : pageAtTop()) + 1;
}

void PageView::setPageNumber(int page)
{
    if (m_pageSizes.isEmpty())
        return;
    showPagePoint(std::clamp(page, 1, pageCount()) - 1, 0);
}

void PageView::showPagePoint(int pageIndex, double topPoints)
{
    if (pageIndex < 0 || pageIndex >= pageCount())
        return;
    // The last pages cannot always scroll up to the top; the page asked
    // for stays the current page until the user scrolls.
    m_pinnedPage = pageIndex;
    m_pinnedTop = std::max(0.0, topPoints);
    scrollToPageTop(pageIndex);
    viewport()->update();
    scheduleWork();
    emitPageChangeIfMoved();
}

std::pair<int, double> PageView::topPoint() const
{
    if (m_pinnedPage >= 0)
        return {m_pinnedPage, m_pinnedTop};
    const int page = pageAtTop();
    if (page < 0)
        return {0, 0};
    const double below = verticalScrollBar()->value() + pageGap - m_pageTops.at(page);
    return {page, below / currentScale()};
}

// Whatever moved the view (the user, a find hit, a zoom, a resize), the
// page at its top is reported when it is another one.
void PageView::emitPageChangeIfMoved()
{
    const int page = pageNumber() - 1;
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
    for (int step = 0; step < 4; ++step) {
        const double device = params.scale * params.dpr;
        const double pixels = imagePixels(size, device);
        if (pixels <= maxImagePixels)
            break;
        // A side already at one pixel shrinks no more: the other takes all.
        const bool thin = std::min(size.width(), size.height()) * device <= 1;
        const double shrink = maxImagePixels / pixels;
        params.scale *= 0.999 * (thin ? shrink : std::sqrt(shrink));
    }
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

bool PageView::isPageReadable(int pageIndex) const
{
    return !m_unreadablePages.contains(pageIndex);
}

QString PageView::unreadablePageNotice()
{
    return QStringLiteral("此页无法显示");
}

QString PageView::notice() const
{
    return m_notice;
}

void PageView::scheduleWork()
{
    if (m_workScheduled || !m_opened)
        return;
    m_workScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_workScheduled = false;
        requestWork();
    });
}

void PageView::requestWork()
{
    if (!m_opened)
        return;
    const QList<int> visible = visiblePages();
    QList<PdfJob> jobs;
    double wantedBytes = 0;
    auto wantImage = [&](int page) {
        if (page < 0 || page >= pageCount() || m_unreadablePages.contains(page))
            return;
        const PdfRenderParams params = renderParams(page);
        // Images the cache cannot hold together are not asked for: each
        // would push out another the view wants, asked for again, without end.
        wantedBytes += 4 * imagePixels(m_pageSizes.at(page), params.scale * params.dpr);
        if (wantedBytes > double(PageImageCache::bound))
            return;
        if (!hasPageImage(params))
            jobs.append({PdfJob::Render, params});
    };
    // With links to find, the text of the pages shown is read before their
    // images are drawn: the links are then found beside the drawing and are
    // ready when the page shows. Text reading costs a fraction of drawing.
    QList<PdfJob> textJobs;
    for (int page : visible)
        if (!m_texts.contains(page))
            textJobs.append({PdfJob::Text, renderParams(page)});
    if (m_linkFinder)
        jobs = textJobs;
    for (int page : visible)
        wantImage(page);
    const bool allDrawn = jobs.size() == (m_linkFinder ? textJobs.size() : 0);
    if (!m_linkFinder)
        jobs.append(textJobs);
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
    if (!m_opened || params.page < 0 || params.page >= pageCount() ||
        !(params == renderParams(params.page)))
        return;
    QImage stored = image;
    if (stored.isNull()) {
        // The page cannot be drawn (damaged, or its file changed since): the
        // notice stands in its place, and a blank image keeps it from being
        // asked for again and again.
        m_unreadablePages.insert(params.page);
        QSize size = (QSizeF(m_pageSizes.at(params.page)) * params.scale).toSize();
        stored = QImage(size.boundedTo(QSize(64, 64)), QImage::Format_ARGB32_Premultiplied);
        stored.fill(Qt::white);
    }
    PageImageCache::instance().insert(m_documentSerial, params, stored);
    viewport()->update();
    scheduleWork();
}

const PdfTextPage *PageView::textOf(int pageIndex) const
{
    const auto it = m_texts.constFind(pageIndex);
    return it == m_texts.constEnd() ? nullptr : &*it;
}

// ------------------------------------------------------------------- modes

PageView::WorkMode PageView::workMode() const
{
    return m_workMode;
}

void PageView::setWorkMode(WorkMode mode)
{
    m_workMode = mode;
    viewport()->setCursor(mode == WorkMode::Drag ? Qt::OpenHandCursor : Qt::IBeamCursor);
}
