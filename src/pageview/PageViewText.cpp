// The page view's text: the words a search marks, the selection, and the
// finds, all on page texts that workers read.
#include "pageview/PageView.h"

#include "pageview/PdfFinder.h"
#include "platform/Blanks.h"

#include <QStringList>
#include <QTimer>

// A page's text, read by the render queue's worker: kept for the selection
// and the finds, and handed on for its links.
void PageView::acceptText(int pageIndex, const PdfTextPage &text)
{
    if (pageIndex < 0 || pageIndex >= pageCount())
        return;
    // The text is kept before findLinks runs, because found links are kept only for pages whose
    // texts are still held.
    m_texts.insert(pageIndex, text);
    // Text that the finder has already put in the index is left as it is.
    if (!m_index.at(pageIndex))
        m_index[pageIndex] = text.text;
    findLinks(pageIndex);
    viewport()->update();
}

std::optional<std::pair<int, int>> PageView::selectionStart() const
{
    if (m_selection.isEmpty())
        return std::nullopt;
    // In reading order, the start comes first even when the selection was made backwards.
    const auto span = m_selection.inReadingOrder();
    return std::pair(span.startPage, span.startIndex);
}

std::optional<std::pair<int, int>> PageView::selectionEnd() const
{
    if (m_selection.isEmpty())
        return std::nullopt;
    const auto span = m_selection.inReadingOrder();
    return std::pair(span.endPage, span.endIndex);
}

// The selection's first and last characters, where their pages' texts are
// known; elsewhere the top and foot of their pages.
bool PageView::isSelectionInView() const
{
    if (m_selection.isEmpty() || m_pageSizes.isEmpty())
        return false;
    const auto span = m_selection.inReadingOrder();
    double top = 0;
    // Without a known text, the selection's edges fall back to the top of its first page and the
    // foot of its last page.
    double bottom = m_pageSizes.at(span.endPage).height();
    if (const PdfTextPage *text = textOf(span.startPage);
        text && span.startIndex < text->boxes.size())
        top = text->boxes.at(span.startIndex).top();
    if (const PdfTextPage *text = textOf(span.endPage);
        text && span.endIndex > 0 && span.endIndex <= text->boxes.size())
        bottom = text->boxes.at(span.endIndex - 1).bottom();
    const PagePoint viewTopPoint = viewTop();
    const PagePoint viewBottomPoint = viewBottom();
    // Positions compare as (page, y) pairs. For a selection from (2, 700) to (3, 100) and a view
    // from (3, 50) to (3, 900): (2,700) < (3,900) and (3,50) < (3,100), so the selection is in
    // view.
    return std::pair(span.startPage, top) <
               std::pair(viewBottomPoint.page, viewBottomPoint.point.y()) &&
           std::pair(viewTopPoint.page, viewTopPoint.point.y()) < std::pair(span.endPage, bottom);
}

QString PageView::selectedText() const
{
    if (m_selection.isEmpty() || !m_opened)
        return {};
    const auto [startPage, startIndex, endPage, endIndex] = m_selection.inReadingOrder();
    QStringList parts;
    for (int page = startPage; page <= endPage; ++page) {
        QString text;
        // A page with neither a kept text nor an indexed text adds an empty line, so each page
        // still gives one line of the result.
        if (const PdfTextPage *known = textOf(page))
            text = known->text;
        else if (m_index.at(page))
            text = *m_index.at(page);
        const int from = page == startPage ? startIndex : 0;
        const int to = page == endPage ? endIndex : int(text.size());
        // The length is clamped at 0 so that an end before the start gives nothing.
        parts.append(text.mid(from, std::max(0, to - from)));
    }
    return parts.join(QLatin1Char('\n'));
}

void PageView::selectText(int pageIndex, const PdfTextRange &range)
{
    if (pageIndex < 0 || pageIndex >= pageCount())
        return;
    m_selection = {pageIndex, range.start, pageIndex, range.start + range.length};
    viewport()->update();
}

int PageView::search(const QString &text)
{
    m_searchText = trimFindText(text);
    m_searchWords = splitAtBlanks(m_searchText);
    // Duplicates are removed so that a repeated word does not count its hits twice.
    m_searchWords.removeDuplicates();
    viewport()->update();
    if (!m_opened || m_searchWords.isEmpty())
        return 0;
    bool complete = true;
    // The count covers only pages already indexed. The rest are read by a find whose finish
    // reports the whole count through searchCounted.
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
    // The finder is made on first use, and its connections are made once with it.
    m_finder = std::make_unique<PdfFinder>(m_source);
    connect(m_finder.get(), &PdfFinder::pageTextRead, this,
            [this](int page, const QString &pageText) {
                if (page >= 0 && page < m_index.size() && !m_index.at(page))
                    m_index[page] = pageText;
            });
    connect(m_finder.get(), &PdfFinder::progress, this, [this](quint64 id, int done, int count) {
        // Progress is reported for the user's finds only, not for reading done for a search count.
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
                // Pages become 1-based numbers. A page with several hits appears once per hit.
                for (int page : hitPages)
                    pages.append(page + 1);
                emit findFinished(found, pages);
            });
    return m_finder.get();
}

void PageView::startIndexing(const QString &searchText)
{
    findAllAsync(searchText);
    // This must follow findAllAsync, which resets the flag to false.
    m_findForSearch = true; // reported as a count, not as a find
}

void PageView::findAllAsync(const QString &text)
{
    m_findForSearch = false;
    const QString trimmed = trimFindText(text);
    if (!m_opened) {
        // The report is deferred so that it arrives after this call returns, as a real find's
        // report does.
        QTimer::singleShot(0, this, [this, trimmed] { emit findFinished(trimmed, {}); });
        return;
    }
    // Raising the id makes every earlier find's replies stale, since each handler compares ids.
    finder()->find(trimmed, ++m_findId);
}

void PageView::cancelFind()
{
    if (m_finder)
        m_finder->cancel();
    ++m_findId; // whatever is still on its way is not reported
}
