// The page view's links: found by the owner's finder on a worker from the
// texts the view reads of the pages near it, one worker at a time; the
// pointing hand and the tool tip over a link, and a click without a drag.
#include "pageview/PageView.h"

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QToolTip>

void PageView::setLinkFinder(LinkFinder finder)
{
    m_linkFinder = std::move(finder);
    ++m_linkSerial;
    m_links.clear();
    m_linksWanted.clear();
    viewport()->setMouseTracking(bool(m_linkFinder));
    for (auto it = m_texts.constBegin(); it != m_texts.constEnd(); ++it)
        findLinks(it.key());
}

const QList<PageLink> *PageView::linksOf(int pageIndex) const
{
    const auto it = m_links.constFind(pageIndex);
    return it == m_links.constEnd() ? nullptr : &*it;
}

void PageView::findLinks(int pageIndex)
{
    if (!m_linkFinder || m_links.contains(pageIndex) || m_linksWanted.contains(pageIndex))
        return;
    m_linksWanted.append(pageIndex);
    startFindingLinks();
}

// The pages asked for so far go to one worker; those asked for meanwhile
// go to the next.
void PageView::startFindingLinks()
{
    if (m_findingLinks || m_linksWanted.isEmpty())
        return;
    QList<std::pair<int, PdfTextPage>> pages;
    for (const int page : std::exchange(m_linksWanted, {}))
        if (const PdfTextPage *text = textOf(page))
            pages.append({page, *text});
    if (pages.isEmpty())
        return;
    m_findingLinks = true;
    const quint64 serial = m_linkSerial;
    background::run(
        [findOnPage = m_linkFinder, pages, serial, sender = m_mailbox.sender(),
         this](const background::CancelFlag &cancel) {
            QHash<int, QList<PageLink>> found;
            for (const auto &[page, text] : pages) {
                if (cancel.isCancelled())
                    break;
                QList<PageLink> links = findOnPage(page, text);
                for (PageLink &link : links)
                    link.boxes = text.highlight(link.range);
                found.insert(page, links);
            }
            sender.post([this, found, serial] {
                m_findingLinks = false;
                if (serial == m_linkSerial)
                    for (auto it = found.constBegin(); it != found.constEnd(); ++it)
                        if (m_texts.contains(it.key())) {
                            m_links.insert(it.key(), it.value());
                            emit linksFound(it.key());
                        }
                m_links.removeIf(
                    [this](const auto &entry) { return !m_texts.contains(entry.key()); });
                startFindingLinks();
            });
        },
        "page links");
}

const PageLink *PageView::linkAt(const QPoint &viewportPos) const
{
    const PagePoint at = pagePointAt(viewportPos);
    const QList<PageLink> *links = linksOf(at.page);
    if (!links)
        return nullptr;
    for (const PageLink &link : *links)
        for (const QRectF &box : link.boxes)
            if (box.contains(at.point))
                return &link;
    return nullptr;
}

QCursor PageView::modeCursor() const
{
    if (m_dragging)
        return Qt::ClosedHandCursor;
    return m_workMode == WorkMode::Drag ? Qt::OpenHandCursor : Qt::IBeamCursor;
}

void PageView::showLinkCursor(const QPoint &viewportPos)
{
    const PageLink *link = linkAt(viewportPos);
    viewport()->setCursor(link && link->followable ? QCursor(Qt::PointingHandCursor)
                                                   : modeCursor());
}

// Qt asks for the tool tip once the pointer has rested a moment.
bool PageView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        if (const PageLink *link = linkAt(help->pos()); link && !link->toolTip.isEmpty())
            QToolTip::showText(help->globalPos(), link->toolTip.toHtmlEscaped(), viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}
