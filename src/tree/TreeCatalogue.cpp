#include "tree/TreeCatalogue.h"

#include "DataProvider/Unit_DataBase.h"

namespace
{
TDataBase *g_catalogue = nullptr;
}

TDataBase &treeCatalogue()
{
    return g_catalogue ? *g_catalogue : TDataBase::Instance();
}

void setTreeCatalogue(TDataBase *catalogue)
{
    g_catalogue = catalogue;
}
