#include "tree/TreeCatalogue.h"

#include "catalogue/Catalogue.h"

namespace
{
Catalogue *g_catalogue = nullptr;
}

Catalogue &treeCatalogue()
{
    return g_catalogue ? *g_catalogue : Catalogue::instance();
}

void setTreeCatalogue(Catalogue *catalogue)
{
    g_catalogue = catalogue;
}
