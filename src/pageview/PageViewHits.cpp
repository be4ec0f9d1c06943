// The current hit of a find: marked more strongly than the other marks and
// scrolled into view, once its page's text is known.
#include "pageview/PageView.h"

#include <algorithm>

#include <QPainter>
#include <QScrollBar>

namespace
{

const QColor currentHitColor(255, 100, 0, 140);
const QColor currentHitFrame(200, 60, 0);

} // namespace

void PageView::showHit(int pageIndex, const PdfTextRange &range)
{
    if (pageIndex < 0 || pageIndex >= pageCount())
        return;
    m_hit = Hit{pageIndex, range};
    m_hitWord.clear();
    m_hitWaitsForText = true;
    scrollToHit();
    viewport()->update();
}

void PageView::showFirstHit(int pageIndex, const QString &word)
{
    if (pageIndex < 0 || pageIndex >= pageCount())
        return;
    m_hit = Hit{pageIndex, {}};
    m_hitWord = word;
    m_hitWaitsForText = true;
    scrollToHit();
    viewport()->update();
}

void PageView::clearHit()
{
    m_hit.reset();
    m_hitWord.clear();
    m_hitWaitsForText = false;
    viewport()->update();
}

std::optional<PageView::Hit> PageView::currentHit() const
{
    return m_hit;
}

// A page whose text is not read yet is shown first; its text comes with
// it, and the hit is scrolled to then.
void PageView::scrollToHit()
{
    if (!m_hit || !m_hitWaitsForText)
        return;
    const bool onScreen = visiblePages().contains(m_hit->page);
    const PdfTextPage *text = textOf(m_hit->page);
    if (!text) {
        if (!onScreen)
            setPageNumber(m_hit->page + 1);
        return;
    }
    m_hitWaitsForText = false;
    if (!m_hitWord.isEmpty()) {
        const QList<PdfTextRange> matches = findInText(text->text, std::exchange(m_hitWord, {}));
        if (!matches.isEmpty())
            m_hit->range = matches.first();
    }
    const QList<QRectF> boxes = text->highlight(m_hit->range);
    if (boxes.isEmpty()) {
        if (!onScreen)
            setPageNumber(m_hit->page + 1);
        return;
    }
    QRectF area;
    for (const QRectF &box : boxes)
        area |= box;
    const QPointF top = toViewport(m_hit->page, area.topLeft());
    const QPointF bottom = toViewport(m_hit->page, area.bottomRight());
    const int height = viewport()->height();
    // A hit out of sight comes to a third of the way down the view, but no
    // lower than its page's top: the page at the top of the view, which the
    // counter shows, is then the hit's own.
    if (top.y() < 0 || bottom.y() > height) {
        const int value = verticalScrollBar()->value();
        const int third = value + int(top.y()) - height / 3;
        verticalScrollBar()->setValue(std::max(third, value + pageRect(m_hit->page).top()));
    }
    const int width = viewport()->width();
    if (top.x() < 0 || bottom.x() > width)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + int(top.x()) - width / 3);
}

void PageView::drawCurrentHit(QPainter &painter, int pageIndex, const QRect &rect)
{
    if (!m_hit || m_hit->page != pageIndex)
        return;
    const PdfTextPage *text = textOf(pageIndex);
    if (!text)
        return;
    const double scale = currentScale();
    painter.save();
    painter.setPen(QPen(currentHitFrame, 1.5));
    for (const QRectF &box : text->highlight(m_hit->range)) {
        const QRectF shown(rect.topLeft() + box.topLeft() * scale, box.size() * scale);
        painter.fillRect(shown, currentHitColor);
        painter.drawRect(shown.adjusted(-1, -1, 1, 1));
    }
    painter.restore();
}
