/*
 * Chooses which catalogue the tree code uses and caches two tables read from its books, each
 * tagged with the connection it came from, so that a change of connection reads them again.
 */
#include "tree/TreeCatalogue.h"

#include "catalogue/BookProvider.h"
#include "catalogue/Catalogue.h"
#include "catalogue/CitedStandards.h"
#include "catalogue/Database.h"
#include "catalogue/StandardStatus.h"

#include <memory>

namespace
{
Catalogue *g_catalogue = nullptr;

// The replacements and the connection they were read from.
struct ReadReplacements {
    const Database *connection = nullptr;
    Replacements replacements;
};
ReadReplacements g_replacements;

struct ReadCitedStandards {
    const Database *connection = nullptr;
    std::shared_ptr<const CitedStandards> standards;
};
ReadCitedStandards g_citedStandards;
} // namespace

Catalogue &treeCatalogue()
{
    return g_catalogue ? *g_catalogue : Catalogue::instance();
}

void setTreeCatalogue(Catalogue *catalogue)
{
    g_catalogue = catalogue;
}

const Replacements &treeReplacements()
{
    Database *connection = treeCatalogue().connection();
    if (g_replacements.connection != connection) {
        // The cache is reset and tagged before reading, so a failed or skipped read stays cached
        // as empty for this connection and is not retried until the connection changes.
        g_replacements = {connection, {}};
        try {
            if (connection)
                g_replacements.replacements =
                    Replacements(BookProvider(connection).standardNumbers());
        } catch (const DatabaseError &) {
            // An unreadable books table marks nothing.
        }
    }
    return g_replacements.replacements;
}

std::shared_ptr<const CitedStandards> treeCitedStandards()
{
    Database *connection = treeCatalogue().connection();
    // The null check matters on the first call: with no connection the initial tag already equals
    // null, and without the check a null pointer would be returned.
    if (!g_citedStandards.standards || g_citedStandards.connection != connection) {
        g_citedStandards = {connection, std::make_shared<const CitedStandards>()};
        try {
            if (connection)
                g_citedStandards.standards = std::make_shared<const CitedStandards>(
                    BookProvider(connection).standardNumbers());
        } catch (const DatabaseError &) {
            // An unreadable books table resolves nothing.
        }
    }
    return g_citedStandards.standards;
}
