#include "catalogue/SearchResults.h"

#include "catalogue/TreeProvider.h"

FullTextResults readFullTextResults(TreeProvider &trees, const SqlCondition &condition)
{
    FullTextResults results;
    results.hits = trees.searchContent(condition);
    results.books = trees.countContentBooks(condition);
    return results;
}

CatalogueResults readCatalogueResults(TreeProvider &trees, const SqlCondition &condition)
{
    CatalogueResults results;
    results.books = trees.searchBooks(condition);
    results.count = trees.countBooks(condition);
    return results;
}
