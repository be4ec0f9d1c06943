/*
 * Tracks which bookmarked standards have a newer edition and turns each comparison into rows keyed
 * by bookmark id. follow stores the bookmarks and asks the finder about each standard's key once.
 * publish emits the rows that can be filled so far, and each finished comparison publishes again.
 * Commentary bookmarks are skipped throughout.
 */
#include "forms/BookmarkEditions.h"

#include "marks/NewerEdition.h"
#include "viewer/EditionComparer.h"

BookmarkEditions::BookmarkEditions(EditionFinder finder, QObject *parent)
    : QObject(parent), m_finder(std::move(finder))
{
}

BookmarkEditions::~BookmarkEditions() = default;

void BookmarkEditions::follow(const QList<Bookmark> &marks)
{
    m_marks = marks;
    for (const Bookmark &mark : marks) {
        if (mark.commentary || m_looked.contains(mark.bookId))
            continue;
        // The key is marked before the finder is asked, so a standard without a newer edition is
        // never asked about again.
        m_looked.insert(mark.bookId);
        if (const std::optional<Editions> editions = m_finder(mark))
            startComparing(mark.bookId, *editions);
    }
    publish();
}

// The comparer deletes itself once it has answered.
void BookmarkEditions::startComparing(qint32 olderId, const Editions &editions)
{
    // The pair starts with a null comparison, which publish skips until the compared handler fills
    // it in.
    m_pairs.insert(olderId, {editions.newerStandard, nullptr});
    auto *comparer = new EditionComparer(this);
    connect(comparer, &EditionComparer::compared, this,
            [this, olderId, comparer](const EditionComparison &comparison) {
                m_pairs[olderId].comparison = std::make_shared<EditionComparison>(comparison);
                comparer->deleteLater();
                publish();
            });
    // On failure the comparer is only deleted, and the pair keeps its null comparison; the key
    // stays in m_looked, so that standard gets no row and is not compared again.
    connect(comparer, &EditionComparer::failed, comparer, &QObject::deleteLater);
    comparer->compare(editions.older, editions.newer);
}

void BookmarkEditions::publish()
{
    QHash<qint64, NewerEditionRow> rows;
    for (const Bookmark &mark : std::as_const(m_marks)) {
        const auto pair = m_pairs.constFind(mark.bookId);
        if (mark.commentary || pair == m_pairs.cend() || !pair->comparison)
            continue;
        const std::optional<NewerEditionPlace> place =
            newerEditionPlace(*pair->comparison, mark.clause);
        if (!place)
            continue;
        Bookmark newer = pair->newerStandard;
        // A place without a clause number leaves the newer bookmark with a default ClauseNumber,
        // while the page is still taken from the place.
        newer.clause = place->clause.value_or(ClauseNumber{});
        newer.page = place->page;
        rows.insert(mark.id, {place->text, newer});
    }
    emit rowsChanged(rows);
}
