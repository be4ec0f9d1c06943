// Painting the page view: the pages' images (or a scaled stand-in while a
// zoom's images are on their way), their shadows, and the marks of a search
// and the selection over them.
#include "pageview/PageView.h"

#include "pageview/PageImageCache.h"

#include <QPainter>

namespace
{

const QColor backgroundColor(0x8a, 0x8d, 0x91);
const QColor selectionColor(0, 110, 220, 80);
const QColor markColor(255, 190, 0, 110);

} // namespace

// Each visible page is painted in layers, each over the last: shadow, image, search marks and
// selection, the current hit, then margin marks. With nothing opened or no page sizes, only the
// notice (when there is one) is drawn on the background.
void PageView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), backgroundColor);
    if (!m_opened || m_pageSizes.isEmpty()) {
        if (!m_notice.isEmpty()) {
            painter.setPen(Qt::white);
            painter.drawText(viewport()->rect(), Qt::AlignCenter, m_notice);
        }
        return;
    }
    for (int page : visiblePages()) {
        const QRect rect = pageRect(page);
        // The shadow is drawn before the page, 2 pixels down and right, so the page covers all of
        // it except a strip along its right and bottom edges.
        painter.fillRect(rect.translated(2, 2), QColor(0, 0, 0, 60)); // a faint shadow
        drawPage(painter, page, rect);
        drawMarks(painter, page, rect);
        drawCurrentHit(painter, page, rect);
        drawMarginMarks(painter, page, rect);
    }
}

void PageView::drawPage(QPainter &painter, int pageIndex, const QRect &rect)
{
    if (m_unreadablePages.contains(pageIndex)) {
        painter.fillRect(rect, Qt::white);
        painter.setPen(Qt::darkGray);
        painter.drawText(rect, Qt::AlignCenter, unreadablePageNotice());
        return;
    }
    PageImageCache &cache = PageImageCache::instance();
    const PdfRenderParams params = renderParams(pageIndex);
    const QImage *exact = cache.find(m_documentSerial, params);
    // An image from the cache is drawn unscaled at the page's corner only when its render scale
    // equals the current scale. Any other image is stretched to the page's rectangle.
    const bool exactFits = exact && params.scale == currentScale();
    if (exactFits) {
        painter.fillRect(rect, Qt::white);
        painter.drawImage(rect.topLeft(), *exact);
        return;
    }
    painter.fillRect(rect, Qt::white);
    // When the cache holds no image of this page at any zoom, the page stays plain white.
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
    // Text boxes are in page points, so each is scaled and then moved to the page's corner. At
    // scale 2, a 5×3 box at (10,20) on a page at (100,50) fills 10×6 at (120,90).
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
        // Middle pages select their whole text. For a selection from page 3 index 40 to page 5
        // index 12: page 3 marks 40 to its end, page 4 marks everything, and page 5 marks 0 to 12.
        const int to = pageIndex == endPage ? endIndex : int(text->text.size());
        fill(text->highlight({from, to - from}), selectionColor);
    }
}
