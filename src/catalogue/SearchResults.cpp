/*
 * Runs one search's queries on the provider in a fixed order: hits, then count, then the numbers
 * of the standards named by the hits. The three answers come back as one value.
 */
#include "catalogue/SearchResults.h"

#include "catalogue/TreeProvider.h"

FullTextResults readFullTextResults(TreeProvider &trees, const SqlCondition &condition)
{
    FullTextResults results;
    results.hits = trees.searchContent(condition);
    results.books = trees.countContentBooks(condition);
    QList<qint32> ids;
    // Takes a BookID only when it differs from the previous row's. Hits for books 7,7,9,7 give ids
    // 7,9,7, so duplicates collapse only when a standard's pages come back together.
    for (qsizetype row = 0; row < results.hits.size(); ++row)
        if (row == 0 || results.hits.at(row).BookID != results.hits.at(row - 1).BookID)
            ids.append(results.hits.at(row).BookID);
    results.numbers = trees.bookNumbers(ids);
    return results;
}

CatalogueResults readCatalogueResults(TreeProvider &trees, const SqlCondition &condition)
{
    CatalogueResults results;
    results.books = trees.searchBooks(condition);
    results.count = trees.countBooks(condition);
    QList<qint32> ids;
    for (const BookHit &book : results.books)
        ids.append(book.ID);
    results.numbers = trees.bookNumbers(ids);
    return results;
}
