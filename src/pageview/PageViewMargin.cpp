// The page view's margin marks: drawn beside a line, with a tool tip.
#include "pageview/PageView.h"

#include "platform/ShownText.h"

#include <QHelpEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

namespace
{

// The mark's square and where it stands left of the page's text, in points.
constexpr double markSize = 11;
constexpr double markLeft = 8;
constexpr double markGap = 2;
// Below this many pixels a mark is too small to draw.
constexpr double smallestMark = 4;

// Shows a mark's tool tip over the viewport; other tool tips (and every
// other event) go on to the view.
class MarginTips : public QObject
{
public:
    MarginTips(PageView *view) : QObject(view), m_view(view)
    {
        view->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip || watched != m_view->viewport())
            return false;
        const auto *help = static_cast<QHelpEvent *>(event);
        const std::optional<MarginMark> mark = m_view->marginMarkAt(help->pos());
        if (!mark || mark->toolTip.isEmpty())
            return false;
        QToolTip::showText(help->globalPos(), plainToolTipLines(mark->toolTip), m_view->viewport(),
                           m_view->marginMarkRect(*mark));
        return true;
    }

private:
    PageView *m_view;
};

} // namespace

void PageView::setMarginMarks(const QList<MarginMark> &marks)
{
    m_marginMarks = marks;
    if (!m_marginTips && !marks.isEmpty())
        m_marginTips = new MarginTips(this);
    viewport()->update();
}

QRect PageView::marginMarkRect(const MarginMark &mark) const
{
    if (mark.page < 0 || mark.page >= m_pageTops.size())
        return {};
    const double scale = currentScale();
    const QRect page = pageRect(mark.page);
    const double size = markSize * scale;
    const double left = markLeft + mark.slot * (markSize + markGap);
    return QRectF(page.left() + left * scale, page.top() + mark.top * scale, size, size)
        .toAlignedRect();
}

std::optional<MarginMark> PageView::marginMarkAt(const QPoint &viewportPos) const
{
    for (const MarginMark &mark : m_marginMarks)
        if (marginMarkRect(mark).contains(viewportPos))
            return mark;
    return std::nullopt;
}

void PageView::drawMarginMarks(QPainter &painter, int pageIndex, const QRect &)
{
    for (const MarginMark &mark : m_marginMarks) {
        if (mark.page != pageIndex)
            continue;
        const QRect rect = marginMarkRect(mark);
        if (rect.height() < smallestMark)
            continue;
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(mark.color);
        painter.drawRoundedRect(rect, rect.width() / 6.0, rect.width() / 6.0);
        if (!mark.label.isEmpty() && rect.height() >= 9) {
            QFont font = painter.font();
            font.setPixelSize(std::max(6, int(rect.height() * 0.75)));
            painter.setFont(font);
            painter.setPen(Qt::white);
            painter.drawText(rect, Qt::AlignCenter, mark.label);
        }
        painter.restore();
    }
}
