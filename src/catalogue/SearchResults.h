// What the two searches answer, as plain values: the hit list and the count
// of standards together. Read on any thread from a provider that thread
// owns; the windows build their result trees from these.
#pragma once

#include "catalogue/Records.h"

#include <QHash>
#include <QList>
#include <QMetaType>

class TreeProvider;
struct SqlCondition;

struct FullTextResults {
    QList<ContentHit> hits;         // in the order the catalogue returns them
    qint32 books = 0;               // distinct standards among the hits
    QHash<qint32, QString> numbers; // each standard's number, by BookID
};

struct CatalogueResults {
    QList<BookHit> books;
    qint32 count = 0;               // the number of matching standards
    QHash<qint32, QString> numbers; // each standard's number, by ID
};

// Each runs its queries on the provider's connection; query failures throw
// DatabaseError. The hit list, then the count of standards.
FullTextResults readFullTextResults(TreeProvider &trees, const SqlCondition &condition);
CatalogueResults readCatalogueResults(TreeProvider &trees, const SqlCondition &condition);

Q_DECLARE_METATYPE(FullTextResults)
Q_DECLARE_METATYPE(CatalogueResults)
