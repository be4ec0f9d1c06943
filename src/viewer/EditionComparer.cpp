/*
 * Compares two editions in stages. One PdfFinder per edition builds a clause index; once both
 * indexes exist, a background worker compares them and optionally builds the rows. A generation
 * counter and a cancel flag make sure only the latest compare call reports back.
 */
#include "viewer/EditionComparer.h"

#include "pageview/PdfFinder.h"

EditionComparer::EditionComparer(QObject *parent) : QObject(parent) {}

EditionComparer::~EditionComparer()
{
    // Cancels the worker so that a comparer destroyed mid-work emits nothing.
    m_work.cancel();
}

void EditionComparer::compare(SharedDocumentSource older, SharedDocumentSource newer, Detail detail)
{
    m_work.cancel();
    // Replies from an earlier compare carry an older generation and are dropped when they arrive.
    ++m_generation;
    m_detail = detail;
    m_olderIndex.reset();
    m_newerIndex.reset();
    m_olderReader = std::make_unique<PdfFinder>(std::move(older));
    m_newerReader = std::make_unique<PdfFinder>(std::move(newer));
    connect(m_olderReader.get(), &PdfFinder::clauseIndexReady, this,
            [this](const ClauseIndex &index) { indexMade(true, index); });
    connect(m_newerReader.get(), &PdfFinder::clauseIndexReady, this,
            [this](const ClauseIndex &index) { indexMade(false, index); });
    m_olderReader->buildClauseIndex();
    m_newerReader->buildClauseIndex();
}

// Once both indexes are made, the readers go (their texts are no longer
// needed) and a worker compares the indexes.
void EditionComparer::indexMade(bool isOlder, const ClauseIndex &index)
{
    (isOlder ? m_olderIndex : m_newerIndex) = index;
    if (!m_olderIndex || !m_newerIndex)
        return;
    m_olderReader.reset();
    m_newerReader.reset();
    // An edition without clauses reports failed instead of starting a worker, and says which side
    // was empty.
    if (m_olderIndex->isEmpty() || m_newerIndex->isEmpty()) {
        emit failed(m_olderIndex->isEmpty(), m_newerIndex->isEmpty());
        return;
    }
    const int generation = m_generation;
    m_work = background::run(
        [older = *m_olderIndex, newer = *m_newerIndex, withRows = m_detail == WithRows, generation,
         reply = m_mailbox.sender(), self = this](const background::CancelFlag &flag) {
            EditionComparison comparison =
                compareEditions(older, newer, [&flag] { return flag.isCancelled(); });
            // A cancelled comparison posts nothing.
            if (flag.isCancelled())
                return;
            QList<ComparedRow> rows;
            if (withRows)
                rows = comparedRows(comparison, older, newer);
            reply.post(
                [self, generation, comparison = std::move(comparison), rows = std::move(rows)] {
                    // This is checked again on the GUI thread, because compare may have been
                    // called while the reply was in flight.
                    if (generation == self->m_generation)
                        emit self->compared(comparison, rows);
                });
        },
        "edition compare");
}
