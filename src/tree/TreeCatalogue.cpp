#include "tree/TreeCatalogue.h"

#include "catalogue/BookProvider.h"
#include "catalogue/Catalogue.h"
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
