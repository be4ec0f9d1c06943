// What the catalogue answers, as plain values: the trees, the nodes of one
// level and the results of the two searches. Read on any thread from a
// provider that thread owns; the windows build their trees from these.
#pragma once

#include "catalogue/Records.h"

#include <QList>
#include <QMetaType>
#include <QString>

class TreeProvider;
struct SqlCondition;

struct TreeRow {
    qint32 ID = 0;
    QString Name;
};

// One page that a full-text search found; Name is empty when the catalogue
// has no record of the standard.
struct ContentHit {
    qint32 BookID = 0;
    QString Name;
    qint32 Page = 0;
};

struct FullTextResults {
    QList<ContentHit> hits; // in the order the catalogue returns them
    qint32 books = 0;       // distinct standards among the hits
};

struct BookHit {
    qint32 ID = 0;
    QString Name;
};

struct CatalogueResults {
    QList<BookHit> books;
    qint32 count = 0; // the number of matching standards
};

// Each runs its queries on the provider's connection; query failures throw
// DatabaseError.
QList<TreeRow> readTrees(TreeProvider &trees);
// The nodes of one parent in one tree, in catalogue order, TreeID set.
QList<TreeNodeRecord> readTreeNodes(TreeProvider &trees, qint32 treeID, qint32 parentID);
// The hit list, then the count of standards.
FullTextResults readFullTextResults(TreeProvider &trees, const SqlCondition &condition);
CatalogueResults readCatalogueResults(TreeProvider &trees, const SqlCondition &condition);

Q_DECLARE_METATYPE(FullTextResults)
Q_DECLARE_METATYPE(CatalogueResults)
