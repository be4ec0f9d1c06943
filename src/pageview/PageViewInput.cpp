// The page view's mouse, wheel and keys: drag, select, zoom with Ctrl.
#include "pageview/PageView.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

// With Ctrl held, each wheel notch (120 units of angleDelta) multiplies the zoom by 1.1, anchored
// at the cursor's position; without Ctrl the base class scrolls as usual.
void PageView::wheelEvent(QWheelEvent *event)
{
    if (!event->modifiers().testFlag(Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // High-resolution wheels send fractions of a notch: 60 units give 0.5 steps, a factor of
    // 1.1^0.5, about 1.049.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0 && m_opened)
        setZoomKeeping(zoomScale() * std::pow(1.1, steps), ZoomMode::Custom,
                       event->position().toPoint());
    // Accepted even with no document, so a Ctrl+wheel never reaches the parent widget.
    event->accept();
}

void PageView::scrollScreen(int direction)
{
    if (m_pageSizes.isEmpty())
        return;
    const int page = pageNumber() - 1;
    const int height = viewport()->height();
    // A page that fits turns whole; setPageNumber clamps, so forward on the last page stays there.
    if (pageRect(page).height() <= height) {
        setPageNumber(page + 1 + direction);
        return;
    }
    // About one line of body text (10.5 pt type and its leading).
    constexpr double kLinePoints = 16;
    // At a scale of 1.5 the overlap is 24 pixels, so an 800-pixel view moves by 776.
    const int overlap = int(std::lround(kLinePoints * currentScale()));
    QScrollBar *bar = verticalScrollBar();
    // At least one pixel, so a view shorter than a line still moves.
    bar->setValue(bar->value() + direction * std::max(1, height - overlap));
}

void PageView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_opened)
        return;
    // A link is followed when the button comes up where it went down.
    const PageLink *link = linkAt(event->position().toPoint());
    // Only a followable link is remembered, to be compared on release.
    m_pressedLink = link && link->followable ? std::optional(*link) : std::nullopt;
    m_pressedAt = event->position().toPoint();
    if (m_workMode == WorkMode::Drag) {
        m_dragging = true;
        m_dragStart = event->position().toPoint();
        // Drag moves are measured from these values, not summed step by step, so each move sets an
        // absolute position.
        m_scrollAtDragStart = {horizontalScrollBar()->value(), verticalScrollBar()->value()};
        viewport()->setCursor(Qt::ClosedHandCursor);
        return;
    }
    const PagePoint at = pagePointAt(event->position().toPoint());
    // A press in Select mode clears the old selection even where no text is read; an empty one
    // starts only on a page with text.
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
        // The content follows the mouse: dragging down 30 pixels lowers the scroll value by 30.
        horizontalScrollBar()->setValue(m_scrollAtDragStart.x() - moved.x());
        verticalScrollBar()->setValue(m_scrollAtDragStart.y() - moved.y());
        return;
    }
    if (!m_selecting) {
        // While hovering, the link cursor is updated only when a link finder is set.
        if (m_linkFinder)
            showLinkCursor(pos);
        return;
    }
    const PagePoint at = pagePointAt(pos);
    // Over a gap or a page whose text is not read, the selection's focus stays where it was.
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
    const QPoint pos = event->position().toPoint();
    // A click moved less than the drag distance, e.g. 3 + 2 = 5 pixels against a distance of 10.
    const bool click = (pos - m_pressedAt).manhattanLength() < QApplication::startDragDistance();
    const PageLink *link = click && m_pressedLink ? linkAt(pos) : nullptr;
    // The link under the release must be the pressed one, the same range and boxes.
    const bool follow =
        link && link->range == m_pressedLink->range && link->boxes == m_pressedLink->boxes;
    if (m_dragging) {
        viewport()->setCursor(Qt::OpenHandCursor);
        // A click that did not drag lets go of the selection, as in every reader.
        if (click && !m_selection.isEmpty()) {
            m_selection = {};
            viewport()->update();
        }
    }
    // A selection that ends without following a link becomes the primary selection.
    if (m_selecting && !follow)
        offerSelection();
    m_dragging = false;
    m_selecting = false;
    if (follow) {
        // The selection is cleared before the signal, so a handler sees none.
        const PageLink followed = *std::exchange(m_pressedLink, std::nullopt);
        m_selection = {};
        viewport()->update();
        emit linkActivated(followed);
    }
    // Cleared on every left release, click or not.
    m_pressedLink.reset();
}

// As everywhere on X11, selected text is at once the primary selection, so
// that a middle click pastes it elsewhere.
void PageView::offerSelection()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QString text = selectedText();
    // An empty selection leaves the primary selection as it was.
    if (clipboard->supportsSelection() && !text.isEmpty())
        clipboard->setText(text, QClipboard::Selection);
}

void PageView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click selects the word under the point, only in Select mode.
    if (event->button() != Qt::LeftButton || m_workMode != WorkMode::Select)
        return;
    const PagePoint at = pagePointAt(event->position().toPoint());
    if (const PdfTextPage *text = textOf(at.page)) {
        const PdfTextRange word = text->wordAt(at.point);
        // A length of zero means there is no word at that point.
        if (word.length > 0) {
            selectText(at.page, word);
            offerSelection();
        }
    }
}

void PageView::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+A in selection mode selects the text of the page at the top.
    if (event->matches(QKeySequence::SelectAll) && m_workMode == WorkMode::Select) {
        const int page = pageNumber() - 1;
        if (const PdfTextPage *text = textOf(page)) {
            // From index 0 to the text's length: the whole page.
            selectText(page, {0, int(text->text.size())});
            offerSelection();
        }
        event->accept();
        return;
    }
    // The other keys are the owner's.
    emit keyPressed(event->key(), event->modifiers());
    // Accepted, so the key does not also reach the parent widget.
    event->accept();
}
