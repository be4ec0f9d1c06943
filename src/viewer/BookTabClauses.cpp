// The viewer tab's reading by clause: the "转到条文" box, copying an item
// with its citation, and what the tab says of the standard's standing.
#include "viewer/BookTab.h"

#include "pageview/PdfFinder.h"
#include "pdf/ClauseIndex.h"
#include "viewer/ClauseBox.h"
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
    if (!m_document || m_document->byteCount() == 0)
        return;
    m_indexer = std::make_unique<PdfFinder>(m_document);
    connect(m_indexer.get(), &PdfFinder::clauseIndexReady, this,
            [this](const ClauseIndex &index) { clauseIndexMade(index); });
    m_indexer->buildClauseIndex();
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

// The item that holds the selection's start; without a selection the one
// just reached through the box, or the one the page at the top of the view
// goes on with.
void BookTab::copyClauseWithCitation()
{
    const ClauseIndex *index = m_clauseBox->index();
    if (!index || !m_bookData)
        return;
    std::optional<ClauseItem> item;
    if (const auto start = m_view->selectionStart())
        item = index->itemAt(start->first, start->second);
    else if (const auto reached = m_clauseBox->reachedItem();
             reached && reached->page + 1 == pageNumber())
        item = reached;
    else
        item = index->itemAt(pageNumber() - 1, 0);
    if (!item)
        return;
    QGuiApplication::clipboard()->setText(
        clauseWithCitation(*index, *item, m_bookData->Name, m_bookData->Num));
}

void BookTab::showViewMenu(const QPoint &at)
{
    QMenu menu(this);
    QAction *copy = menu.addAction(QStringLiteral("复制"), this, &BookTab::copyText);
    copy->setEnabled(!m_view->selectedText().isEmpty());
    QAction *clause =
        menu.addAction(QStringLiteral("复制条文及出处"), this, &BookTab::copyClauseWithCitation);
    clause->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    clause->setEnabled(m_clauseBox->hasIndex() && !m_clauseBox->index()->isEmpty());
    menu.exec(m_view->mapToGlobal(at));
}

void BookTab::setStandingNotices(const QList<StandingNotice> &notices)
{
    m_notices = notices;
    m_standingBar->setNotices(notices);
    if (m_bookData)
        writeInfoPage(*m_bookData);
}
