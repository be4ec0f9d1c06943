// The viewer tab's reading by clause: the "转到条文" box, copying an item
// with its citation, and what the tab says of the standard's standing.
#include "viewer/BookTab.h"

#include "pageview/PdfFinder.h"
#include "pdf/ClauseIndex.h"
#include "viewer/ClauseBox.h"
#include "viewer/OutlinePanel.h"
#include "viewer/StandingBar.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>

// A finder of the tab's own reads every page's text on a worker and makes
// the index from it; the find panel finds with it, in the texts read once.
// A document shown again starts over. Without a document, no finder.
void BookTab::makeClauseIndex()
{
    m_indexer.reset();
    m_wholeDocumentRead = false;
    if (!m_document || m_document->byteCount() == 0)
        return;
    m_indexer = std::make_unique<PdfFinder>(m_document);
    connect(m_indexer.get(), &PdfFinder::clauseIndexReady, this,
            [this](const ClauseIndex &index) { clauseIndexMade(index); });
    connect(m_view, &PageView::visiblePagesRendered, this, &BookTab::readWholeDocument,
            Qt::SingleShotConnection);
}

// The clause index and the document's outline read the whole document on
// workers: they start once the first page shows, so as not to take the
// processor from it; a tab whose pages are not shown starts them soon
// after the document opens.
void BookTab::readWholeDocument()
{
    if (m_wholeDocumentRead || !m_indexer)
        return;
    m_wholeDocumentRead = true;
    m_indexer->buildClauseIndex();
    m_outline->readDocumentOutline(m_document);
}

void BookTab::focusClauseBox()
{
    m_pages->setCurrentIndex(0);
    m_clauseBox->focusBox();
}

bool BookTab::goToClause(const QString &typed, bool commentary)
{
    return m_clauseBox->goTo(typed, commentary);
}

namespace
{

bool isHeading(const ClauseItem &item)
{
    return item.id.kind == ClauseKind::Chapter || item.id.kind == ClauseKind::Section ||
           item.id.kind == ClauseKind::Appendix;
}

TextPlace heightPlace(const PageView::PagePoint &at)
{
    return {at.page, int(at.point.y())};
}

} // namespace

// What "复制条文及出处" copies: the item under the right-clicked point; else
// every item the selection meets, while some of it is in view (a selection
// left behind by a jump or a scroll no longer speaks for what is shown);
// else the item at the top of the view (clauseAtTop).
QList<ClauseItem> BookTab::clausesToCopy(std::optional<QPoint> clicked) const
{
    const ClauseIndex *index = m_clauseBox->index();
    if (!index)
        return {};
    if (clicked) {
        const PageView::PagePoint at = m_view->pagePointAt(*clicked);
        const auto item = index->itemUnder(at.page, at.point.y());
        return item ? QList<ClauseItem>{*item} : QList<ClauseItem>{};
    }
    if (m_view->isSelectionInView()) {
        const auto [startPage, startIndex] = *m_view->selectionStart();
        const auto [endPage, endIndex] = *m_view->selectionEnd();
        return index->itemsBetween({startPage, startIndex}, {endPage, endIndex});
    }
    const std::optional<ClauseItem> item = clauseAtTop();
    return item ? QList<ClauseItem>{*item} : QList<ClauseItem>{};
}

// The item at the top of the view, or, when that is only a heading, the
// first clause under it that is in view.
std::optional<ClauseItem> BookTab::clauseAtTop() const
{
    const ClauseIndex *index = m_clauseBox->index();
    if (!index)
        return std::nullopt;
    const PageView::PagePoint top = m_view->viewTop();
    std::optional<ClauseItem> item = index->itemAtHeight(top.page, top.point.y());
    if (!item)
        return std::nullopt;
    if (isHeading(*item)) {
        const TextPlace bottom = heightPlace(m_view->viewBottom());
        for (auto next = index->nextItem(*item); next && next->page <= bottom.page;
             next = index->nextItem(*next)) {
            if (next->page == bottom.page && next->top > bottom.offset)
                break;
            if (!isHeading(*next)) {
                item = next;
                break;
            }
        }
    }
    return item;
}

void BookTab::copyClauseWithCitation()
{
    copyClausesAt(std::nullopt);
}

void BookTab::copyClausesAt(std::optional<QPoint> clicked)
{
    const ClauseIndex *index = m_clauseBox->index();
    if (!index || !m_bookData)
        return;
    const QList<ClauseItem> items = clausesToCopy(clicked);
    if (items.isEmpty()) {
        emit statusMessage(QStringLiteral("此处没有条文，未复制"));
        return;
    }
    QGuiApplication::clipboard()->setText(clauseWithCitation(*index, items.first(), items.last(),
                                                             m_bookData->Name, m_bookData->Num,
                                                             m_citationStanding));
    emit statusMessage(
        QStringLiteral("已复制 %1 及出处").arg(citedItems(items.first(), items.last())));
}

void BookTab::showViewMenu(const QPoint &at)
{
    QMenu menu(this);
    QAction *copy = menu.addAction(QStringLiteral("复制"), this, &BookTab::copyText);
    copy->setEnabled(!m_view->selectedText().isEmpty());
    QAction *clause =
        menu.addAction(QStringLiteral("复制条文及出处"), this, [this, at] { copyClausesAt(at); });
    clause->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    clause->setEnabled(m_bookData && !clausesToCopy(at).isEmpty());
    const QList<ClauseItem> marked = m_bookmarks ? clausesToCopy(at) : QList<ClauseItem>{};
    QAction *bookmark = menu.addAction(!marked.isEmpty() && isBookmarked(marked.first())
                                           ? QStringLiteral("删除书签")
                                           : QStringLiteral("添加书签"),
                                       this, [this, at] { toggleBookmarkAt(at); });
    bookmark->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    bookmark->setEnabled(m_bookData && !marked.isEmpty());
    addCompareCommands(menu);
    menu.exec(m_view->mapToGlobal(at));
}

void BookTab::setCitationStanding(const QString &standing)
{
    m_citationStanding = standing;
}

void BookTab::setStandingNotices(const QList<StandingNotice> &notices)
{
    m_notices = notices;
    m_standingBar->setNotices(notices);
    if (m_bookData)
        writeInfoPage(*m_bookData);
}
