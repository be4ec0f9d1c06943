#include "catalogue/TreeProvider.h"

#include "catalogue/Database.h"
#include "platform/Assertion.h"
#include "platform/Background.h"

#include <QSet>
#include <algorithm>
#include <initializer_list>

namespace
{

const QString kContentList = QStringLiteral("select a.BookID,b.Name,a.Page from BookContent a "
                                            "left join books b on a.bookid=b.id where ");
const QString kContentCount = QStringLiteral("select count(distinct a.bookid) from BookContent a "
                                             "left join books b on a.bookid=b.id where ");
const QString kBooksList = QStringLiteral("select a.ID,a.Name from books a left join booktypedict b"
                                          " on a.typeid=b.id where ");
const QString kBooksCount =
    QStringLiteral("select count(a.ID) from books a left join booktypedict b"
                   " on a.typeid=b.id where ");
const QString kAll = QStringLiteral("(1=1) ");

QString joinedRowids(const std::vector<qint64> &rowids)
{
    QString list;
    list.reserve(int(rowids.size()) * 8);
    for (const qint64 rowid : rowids) {
        if (!list.isEmpty())
            list += QLatin1Char(',');
        list += QString::number(rowid);
    }
    return list;
}

// "select *" gives whatever columns the table has, and the tree builder
// reads these by name: a table without one of them is a damaged catalogue,
// refused like any other rather than read outside the result.
std::unique_ptr<QueryResult> withColumns(std::unique_ptr<QueryResult> table, const char *tableName,
                                        std::initializer_list<const char *> columns)
{
    if (table->RowCount == 0)
        return table;
    for (const char *column : columns)
        if (table->FieldIndex(QLatin1String(column)) < 0)
            throw DatabaseError("Error executing SQL",
                             QStringLiteral("the catalogue's %1 table has no column %2")
                                 .arg(QLatin1String(tableName), QLatin1String(column)));
    return table;
}

const std::initializer_list<const char *> kTreeColumns = {"ID", "Name"};
const std::initializer_list<const char *> kNodeColumns = {
    "ID", "ParentID", "Name", "BookID", "PgBegin", "PgEnd", "ImageID", "TreeNodeTypeID"};

} // namespace

TreeProvider::TreeProvider(Database *connection)
    : db(connection), m_splitThreshold(background::parallelParts() >= 2 ? 100000 : 0)
{
}

TreeProvider::~TreeProvider()
{
    db = nullptr;
}

void TreeProvider::assertConnection() const
{
    PELK_ASSERT(db != nullptr);
}

std::unique_ptr<QueryResult> TreeProvider::GetTrees()
{
    assertConnection();
    return withColumns(db->Query(QStringLiteral("select * from tree")), "tree", kTreeColumns);
}

std::unique_ptr<QueryResult> TreeProvider::GetTreeNodes(qint32 treeId, qint32 parentId)
{
    assertConnection();
    // The same rows in the same order as the plain statement, fetched by
    // rowid when the in-memory index knows where they are.
    std::unique_ptr<QueryResult> nodes;
    if (const auto rowids = m_nodeIndex.rowsOf(db->DBHandle, treeId, parentId)) {
        ++m_fastPaths.nodeQueriesByIndex;
        nodes = db->Query(QStringLiteral("select * from treenode where rowid in (") +
                          joinedRowids(*rowids) + QLatin1Char(')'));
    } else {
        nodes = db->Query(QStringLiteral("select * from treenode where treeid=") +
                          QString::number(treeId) + QStringLiteral(" and parentid=") +
                          QString::number(parentId));
    }
    return withColumns(std::move(nodes), "treenode", kNodeColumns);
}

std::unique_ptr<QueryResult> TreeProvider::SearchContent(const SqlCondition &condition)
{
    assertConnection();
    m_lastHits.reset();
    const QString sql = kContentList + kAll + condition.sql;
    std::unique_ptr<QueryResult> hits;
    if (const auto cuts = contentCuts(sql, condition)) {
        hits = searchContentInParts(condition, *cuts);
        ++m_fastPaths.searchesSplit;
    } else {
        hits = db->Query(sql, condition.values);
    }
    if (const auto books = CountDistinctBooks(*hits))
        m_lastHits = LastHits{condition, *books};
    return hits;
}

qint32 TreeProvider::CountContentBooks(const SqlCondition &condition)
{
    assertConnection();
    // The catalogue is read-only, so the list just read for the same
    // condition still holds the answer.
    if (m_lastHits && m_lastHits->condition == condition)
        return m_lastHits->books;
    return db->QueryInteger(kContentCount + kAll + condition.sql, condition.values);
}

std::unique_ptr<QueryResult> TreeProvider::SearchBooks(const SqlCondition &condition)
{
    assertConnection();
    return db->Query(kBooksList + kAll + condition.sql, condition.values);
}

qint32 TreeProvider::CountBooks(const SqlCondition &condition)
{
    assertConnection();
    return db->QueryInteger(kBooksCount + kAll + condition.sql, condition.values);
}

std::optional<qint32> TreeProvider::CountDistinctBooks(const QueryResult &hits)
{
    if (hits.RowCount == 0)
        return 0;
    const int column = hits.FieldIndex(QStringLiteral("BookID"));
    if (column < 0)
        return std::nullopt;
    QSet<qint64> books;
    for (int row = 0; row < hits.RowCount; ++row) {
        switch (hits.CellKind(row, column)) {
        case kindNull:
            break;
        case kindInteger:
            books.insert(hits.CellInteger(row, column));
            break;
        default:
            return std::nullopt;
        }
    }
    return qint32(books.size());
}

int TreeProvider::contentParts() const
{
    if (m_splitParts >= 2)
        return m_splitParts;
    // Two at least, so that a threshold set on a single core still splits.
    return std::max(2, background::parallelParts());
}

// The rowids that split BookContent into parts (part i ends at cut i, the
// last part has no end), when the table is large enough and the engine reads
// it by a plain scan in rowid order (no index of its own), so that the parts
// one after the other give the same rows in the same order as the whole.
std::optional<std::vector<qint64>> TreeProvider::contentCuts(const QString &listSql,
                                                             const SqlCondition &condition)
{
    if (m_splitThreshold <= 0)
        return std::nullopt;
    try {
        const auto bounds = db->Query(QStringLiteral("select (select min(rowid) from BookContent), "
                                                     "(select max(rowid) from BookContent)"));
        if (bounds->CellKind(0, 0) != kindInteger || bounds->CellKind(0, 1) != kindInteger)
            return std::nullopt;
        const qint64 lowest = bounds->CellInteger(0, 0);
        const qint64 highest = bounds->CellInteger(0, 1);
        // A damaged table can give a largest rowid below the smallest.
        if (highest < lowest)
            return std::nullopt;
        // Rowids may lie anywhere in the 64-bit range: the span is
        // computed unsigned, where it always fits.
        const quint64 span = quint64(highest) - quint64(lowest);
        if (span < quint64(m_splitThreshold))
            return std::nullopt;

        const auto plan =
            db->Query(QStringLiteral("explain query plan ") + listSql, condition.values);
        const int detail = plan->FieldIndex(QStringLiteral("detail"));
        bool scansContent = false;
        for (; !plan->Eof(); plan->Next())
            scansContent = scansContent || plan->GetString(detail) == QLatin1String("SCAN a") ||
                           plan->GetString(detail) == QLatin1String("SCAN TABLE BookContent AS a");
        const int parts = contentParts();
        if (!scansContent || !openSiblings(parts - 1))
            return std::nullopt;
        // span / parts * part never exceeds span, so every cut lies within
        // [lowest, highest].
        std::vector<qint64> cuts;
        for (int part = 1; part < parts; ++part)
            cuts.push_back(qint64(quint64(lowest) + span / quint64(parts) * quint64(part)));
        return cuts;
    } catch (const DatabaseError &) {
        return std::nullopt; // the plain statement will report what is wrong
    }
}

// Part 0 runs on the provider's own connection, part i on sibling i - 1.
std::unique_ptr<QueryResult> TreeProvider::searchContentInParts(const SqlCondition &condition,
                                                                const std::vector<qint64> &cuts)
{
    const QString restOfCondition =
        QStringLiteral(" and (") + kAll + condition.sql + QLatin1Char(')');
    const qint64 parts = qint64(cuts.size()) + 1;
    auto partSql = [&](qint64 part) {
        QStringList bounds;
        if (part > 0)
            bounds << QStringLiteral("a.rowid > ") + QString::number(cuts[size_t(part - 1)]);
        if (part < parts - 1)
            bounds << QStringLiteral("a.rowid <= ") + QString::number(cuts[size_t(part)]);
        return kContentList + bounds.join(QStringLiteral(" and ")) + restOfCondition;
    };

    std::vector<Database *> connections{db};
    {
        const std::lock_guard lock(m_siblingMutex);
        for (const auto &sibling : m_siblings)
            connections.push_back(sibling.get());
    }
    std::vector<std::unique_ptr<QueryResult>> rows(static_cast<size_t>(parts));
    background::parallelFor(parts, int(parts), [&](qint64 begin, qint64 end) {
        for (qint64 part = begin; part < end; ++part)
            rows[size_t(part)] = connections[size_t(part)]->Query(partSql(part), condition.values);
    });
    for (size_t part = 1; part < rows.size(); ++part)
        rows.front()->AppendRows(std::move(*rows[part]));
    return std::move(rows.front());
}

void TreeProvider::Interrupt()
{
    db->Interrupt();
    const std::lock_guard lock(m_siblingMutex);
    m_interrupted = true;
    for (const auto &sibling : m_siblings)
        sibling->Interrupt();
}

bool TreeProvider::openSiblings(int count)
{
    const std::lock_guard lock(m_siblingMutex);
    while (!m_siblingFailed && int(m_siblings.size()) < count) {
        std::unique_ptr<Database> sibling = db->OpenSibling();
        m_siblingFailed = !sibling;
        if (!sibling)
            break;
        if (m_interrupted)
            sibling->Interrupt();
        m_siblings.push_back(std::move(sibling));
    }
    return int(m_siblings.size()) >= count;
}
