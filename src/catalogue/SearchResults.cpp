#include "catalogue/SearchResults.h"

#include "catalogue/SqlCondition.h"
#include "catalogue/Database.h"
#include "catalogue/TreeProvider.h"

namespace
{

qint32 integerOf(const QueryResult &table, const char *column)
{
    return table.GetInteger(table.FieldIndex(QLatin1String(column)));
}

QString textOf(const QueryResult &table, const char *column)
{
    return table.GetStringByName(QLatin1String(column));
}

} // namespace

QList<TreeRow> readTrees(TreeProvider &trees)
{
    const std::unique_ptr<QueryResult> table = trees.GetTrees();
    QList<TreeRow> rows;
    rows.reserve(table->RowCount);
    for (; !table->Eof(); table->Next())
        rows.append({integerOf(*table, "ID"), textOf(*table, "Name")});
    return rows;
}

QList<TreeNodeRecord> readTreeNodes(TreeProvider &trees, qint32 treeID, qint32 parentID)
{
    const std::unique_ptr<QueryResult> table = trees.GetTreeNodes(treeID, parentID);
    QList<TreeNodeRecord> nodes;
    nodes.reserve(table->RowCount);
    for (; !table->Eof(); table->Next()) {
        TreeNodeRecord node;
        node.ID = integerOf(*table, "ID");
        node.TreeID = treeID;
        node.Name = textOf(*table, "Name");
        node.ParentID = integerOf(*table, "ParentID");
        node.BookID = integerOf(*table, "BookID");
        node.PgBegin = integerOf(*table, "PgBegin");
        node.PgEnd = integerOf(*table, "PgEnd");
        node.ImageID = integerOf(*table, "ImageID");
        node.TreeNodeTypeID = integerOf(*table, "TreeNodeTypeID");
        nodes.append(std::move(node));
    }
    return nodes;
}

FullTextResults readFullTextResults(TreeProvider &trees, const SqlCondition &condition)
{
    const std::unique_ptr<QueryResult> table = trees.SearchContent(condition);
    FullTextResults results;
    results.hits.reserve(table->RowCount);
    const int book = table->FieldIndex(QStringLiteral("BookID"));
    const int name = table->FieldIndex(QStringLiteral("Name"));
    const int page = table->FieldIndex(QStringLiteral("Page"));
    for (; !table->Eof(); table->Next())
        results.hits.append(
            {table->GetInteger(book), table->GetString(name), table->GetInteger(page)});
    results.books = trees.CountContentBooks(condition);
    return results;
}

CatalogueResults readCatalogueResults(TreeProvider &trees, const SqlCondition &condition)
{
    const std::unique_ptr<QueryResult> table = trees.SearchBooks(condition);
    CatalogueResults results;
    results.books.reserve(table->RowCount);
    const int id = table->FieldIndex(QStringLiteral("ID"));
    const int name = table->FieldIndex(QStringLiteral("Name"));
    for (; !table->Eof(); table->Next())
        results.books.append({table->GetInteger(id), table->GetString(name)});
    results.count = trees.CountBooks(condition);
    return results;
}
