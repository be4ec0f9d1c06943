/*
 * Runs the catalogue's SQL: tree and node listings, full-text page searches, book searches and
 * their counts. Node listings go through a TreeNodeIndex when it can answer, fetching the same
 * rows again by rowid. A content search first asks contentCuts whether BookContent is large and
 * read by a plain scan; if so, searchContentInParts runs one rowid range per connection side by
 * side and appends the parts in order, and otherwise one statement runs. The distinct-book count
 * of the last hit list is kept, so that countContentBooks for the same condition needs no query.
 * Sibling connections are opened on demand, under a mutex that interrupt also takes.
 */
#include "catalogue/TreeProvider.h"

#include "catalogue/Database.h"
#include "platform/Assertion.h"
#include "platform/Background.h"

#include <QSet>
#include <algorithm>
#include <initializer_list>
#include <map>
#include <string_view>

namespace
{

// Each statement ends in "where " and is followed by kAll and the condition's SQL.
const QString kContentList = QStringLiteral("select a.BookID,b.Name,a.Page from BookContent a "
                                            "left join books b on a.bookid=b.id where ");
const QString kContentTexts =
    QStringLiteral("select a.BookID,b.Name,a.Page,a.Content from BookContent a "
                   "left join books b on a.bookid=b.id where ");
const QString kContentCount = QStringLiteral("select count(distinct a.bookid) from BookContent a "
                                             "left join books b on a.bookid=b.id where ");
const QString kBooksList = QStringLiteral("select a.ID,a.Name from books a left join booktypedict b"
                                          " on a.typeid=b.id where ");
const QString kBooksCount =
    QStringLiteral("select count(a.ID) from books a left join booktypedict b"
                   " on a.typeid=b.id where ");
// A term that is always true opens the where clause, so the condition's SQL can be empty or follow
// it with its own connective.
const QString kAll = QStringLiteral("(1=1) ");

// Gives comma-separated decimals; an empty vector gives an empty string, and the statement becomes
// "rowid in ()", which SQLite accepts and which matches no row.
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

// "select *" gives whatever columns the table has, and the records are read
// from these by name: a table without one of them is a damaged catalogue,
// refused like any other rather than read outside the result.
std::unique_ptr<QueryResult> withColumns(std::unique_ptr<QueryResult> table, const char *tableName,
                                         std::initializer_list<const char *> columns)
{
    // An empty table passes without the check: no row will be read from it.
    if (table->rowCount() == 0)
        return table;
    for (const char *column : columns)
        if (table->fieldIndex(QLatin1String(column)) < 0)
            throw DatabaseError("Error executing SQL",
                                QStringLiteral("the catalogue's %1 table has no column %2")
                                    .arg(QLatin1String(tableName), QLatin1String(column)));
    return table;
}

const std::initializer_list<const char *> kTreeColumns = {"ID", "Name"};
const std::initializer_list<const char *> kNodeColumns = {
    "ID", "ParentID", "Name", "BookID", "PgBegin", "PgEnd", "ImageID", "TreeNodeTypeID"};

// The index of each named column of a table, looked up once.
class Columns
{
public:
    explicit Columns(const QueryResult &table) : m_table(table) {}
    qint32 integer(const char *column) const { return m_table.integer(index(column)); }
    QString string(const char *column) const { return m_table.string(index(column)); }

private:
    // The cache key views the caller's characters, so the names must outlive the Columns; every
    // call here passes a string literal. A missing column is cached as -1 like any other index.
    int index(const char *column) const
    {
        const auto found = m_indexes.find(column);
        if (found != m_indexes.end())
            return found->second;
        const int index = m_table.fieldIndex(QLatin1String(column));
        m_indexes.emplace(column, index);
        return index;
    }

    const QueryResult &m_table;
    mutable std::map<std::string_view, int> m_indexes;
};

} // namespace

// The split is on by default only where at least two parts can run side by side.
TreeProvider::TreeProvider(Database *connection)
    : m_db(connection), m_splitThreshold(background::parallelParts() >= 2 ? 100000 : 0)
{
}

TreeProvider::~TreeProvider() = default;

void TreeProvider::assertConnection() const
{
    PELK_ASSERT(m_db != nullptr);
}

QList<TreeRecord> TreeProvider::trees()
{
    assertConnection();
    const auto table =
        withColumns(m_db->query(QStringLiteral("select * from tree")), "tree", kTreeColumns);
    const Columns columns(*table);
    QList<TreeRecord> trees;
    trees.reserve(table->rowCount());
    for (; !table->atEnd(); table->next())
        trees.append(TreeRecord{.ID = columns.integer("ID"), .Name = columns.string("Name")});
    return trees;
}

QList<TreeNodeRecord> TreeProvider::treeNodes(qint32 treeId, qint32 parentId)
{
    assertConnection();
    // The same rows in the same order as the plain statement, fetched by
    // rowid when the in-memory index knows where they are.
    std::unique_ptr<QueryResult> table;
    // The rowids come in ascending order, the scan order that the index made sure the plain
    // statement would use.
    if (const auto rowids = m_nodeIndex.rowsOf(m_db->handle(), treeId, parentId)) {
        ++m_fastPaths.nodeQueriesByIndex;
        table = m_db->query(QStringLiteral("select * from treenode where rowid in (") +
                            joinedRowids(*rowids) + QLatin1Char(')'));
    } else {
        table = m_db->query(QStringLiteral("select * from treenode where treeid=") +
                            QString::number(treeId) + QStringLiteral(" and parentid=") +
                            QString::number(parentId));
    }
    // Both paths are checked, since either "select *" can lack a column.
    table = withColumns(std::move(table), "treenode", kNodeColumns);
    const Columns columns(*table);
    QList<TreeNodeRecord> nodes;
    nodes.reserve(table->rowCount());
    for (; !table->atEnd(); table->next())
        nodes.append(TreeNodeRecord{
            .ID = columns.integer("ID"),
            .TreeID = treeId,
            .Name = columns.string("Name"),
            .ParentID = columns.integer("ParentID"),
            .BookID = columns.integer("BookID"),
            .PgBegin = columns.integer("PgBegin"),
            .PgEnd = columns.integer("PgEnd"),
            .ImageID = columns.integer("ImageID"),
            .TreeNodeTypeID = NodeType(columns.integer("TreeNodeTypeID")),
        });
    return nodes;
}

QList<ContentHit> TreeProvider::searchContent(const SqlCondition &condition)
{
    // contentHitTable asserts the connection, runs the split or the plain statement and records
    // the book count.
    const std::unique_ptr<QueryResult> table = contentHitTable(condition, kContentList);
    QList<ContentHit> hits;
    // An empty result returns before any column is looked up.
    if (table->atEnd())
        return hits;
    // A search can return hundreds of thousands of hits: the columns are
    // looked up once, not for every row.
    const int bookID = table->fieldIndex(QStringLiteral("BookID"));
    const int name = table->fieldIndex(QStringLiteral("Name"));
    const int page = table->fieldIndex(QStringLiteral("Page"));
    hits.reserve(table->rowCount());
    for (; !table->atEnd(); table->next())
        hits.append(ContentHit{.BookID = table->integer(bookID),
                               .Name = table->string(name),
                               .Page = table->integer(page)});
    return hits;
}

QList<PageText> TreeProvider::searchContentTexts(const SqlCondition &condition)
{
    const std::unique_ptr<QueryResult> table = contentHitTable(condition, kContentTexts);
    QList<PageText> pages;
    if (table->atEnd())
        return pages;
    const int bookID = table->fieldIndex(QStringLiteral("BookID"));
    const int page = table->fieldIndex(QStringLiteral("Page"));
    const int content = table->fieldIndex(QStringLiteral("Content"));
    pages.reserve(table->rowCount());
    for (; !table->atEnd(); table->next())
        pages.append(PageText{.BookID = table->integer(bookID),
                              .Page = table->integer(page),
                              .Content = table->string(content)});
    return pages;
}

std::optional<std::pair<qint64, qint64>> TreeProvider::contentRowids()
{
    assertConnection();
    const auto bounds = m_db->query(QStringLiteral(
        "select (select min(rowid) from BookContent), (select max(rowid) from BookContent)"));
    // min and max of an empty table are NULL, not integers, so an empty table gives nothing.
    if (bounds->cellKind(0, 0) != kindInteger || bounds->cellKind(0, 1) != kindInteger)
        return std::nullopt;
    const qint64 lowest = bounds->cellInteger(0, 0);
    const qint64 highest = bounds->cellInteger(0, 1);
    if (highest < lowest)
        return std::nullopt;
    return std::pair(lowest, highest);
}

// The bounds are numbers of our own, written into the statement.
SqlCondition TreeProvider::withinRowids(SqlCondition condition, qint64 from, qint64 upTo)
{
    // Both bounds are inclusive; the condition's bound values are left unchanged.
    condition.sql += QStringLiteral(" and a.rowid >= %1 and a.rowid <= %2").arg(from).arg(upTo);
    return condition;
}

std::unique_ptr<QueryResult> TreeProvider::contentHitTable(const SqlCondition &condition,
                                                           const QString &select)
{
    assertConnection();
    // Cleared first, so that a query that throws leaves no count from an earlier search behind.
    m_lastHits.reset();
    const QString sql = select + kAll + condition.sql;
    std::unique_ptr<QueryResult> hits;
    if (const auto cuts = contentCuts(sql, condition)) {
        hits = searchContentInParts(condition, *cuts, select);
        ++m_fastPaths.searchesSplit;
    } else {
        hits = m_db->query(sql, condition.values);
    }
    // The count is kept only when countDistinctBooks could decide it from the rows.
    if (const auto books = countDistinctBooks(*hits))
        m_lastHits = LastHits{condition, *books};
    return hits;
}

qint32 TreeProvider::countContentBooks(const SqlCondition &condition)
{
    assertConnection();
    // The catalogue is read-only, so the list just read for the same
    // condition still holds the answer.
    if (m_lastHits && m_lastHits->condition == condition)
        return m_lastHits->books;
    return m_db->queryInteger(kContentCount + kAll + condition.sql, condition.values);
}

// The IDs go into the statement as numbers, a few hundred at a time.
QHash<qint32, QString> TreeProvider::bookNumbers(const QList<qint32> &ids)
{
    assertConnection();
    // With 1,200 IDs the statements take 500, 500 and 200; an empty list runs no statement and
    // gives an empty hash.
    constexpr qsizetype kIdsAtOnce = 500;
    QHash<qint32, QString> numbers;
    for (qsizetype first = 0; first < ids.size(); first += kIdsAtOnce) {
        QStringList list;
        for (const qint32 id : ids.mid(first, kIdsAtOnce))
            list << QString::number(id);
        const auto table = m_db->query(QStringLiteral("select ID,Num from books where ID in (") +
                                       list.join(QLatin1Char(',')) + QLatin1Char(')'));
        const Columns columns(*table);
        for (; !table->atEnd(); table->next())
            numbers.insert(columns.integer("ID"), columns.string("Num"));
    }
    return numbers;
}

QList<BookHit> TreeProvider::searchBooks(const SqlCondition &condition)
{
    assertConnection();
    const auto table = m_db->query(kBooksList + kAll + condition.sql, condition.values);
    const Columns columns(*table);
    QList<BookHit> books;
    books.reserve(table->rowCount());
    for (; !table->atEnd(); table->next())
        books.append(BookHit{.ID = columns.integer("ID"), .Name = columns.string("Name")});
    return books;
}

qint32 TreeProvider::countBooks(const SqlCondition &condition)
{
    assertConnection();
    return m_db->queryInteger(kBooksCount + kAll + condition.sql, condition.values);
}

std::optional<qint32> TreeProvider::countDistinctBooks(const QueryResult &hits)
{
    // No rows means no books, even for a table without a BookID column.
    if (hits.rowCount() == 0)
        return 0;
    const int column = hits.fieldIndex(QStringLiteral("BookID"));
    if (column < 0)
        return std::nullopt;
    QSet<qint64> books;
    for (int row = 0; row < hits.rowCount(); ++row) {
        switch (hits.cellKind(row, column)) {
        // NULL BookIDs are not counted, as count(distinct) ignores NULL.
        case kindNull:
            break;
        case kindInteger:
            books.insert(hits.cellInteger(row, column));
            break;
        default:
            // Any other kind of value might compare differently in SQL, so the count statement is
            // left to answer.
            return std::nullopt;
        }
    }
    return qint32(books.size());
}

int TreeProvider::contentParts() const
{
    // A setting of 0 or 1 falls back to one part per core.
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
    // A threshold of zero or below turns the split off.
    if (m_splitThreshold <= 0)
        return std::nullopt;
    try {
        // A damaged table can give a largest rowid below the smallest: none.
        const std::optional<std::pair<qint64, qint64>> rowids = contentRowids();
        if (!rowids)
            return std::nullopt;
        const auto [lowest, highest] = *rowids;
        // Rowids may lie anywhere in the 64-bit range: the span is
        // computed unsigned, where it always fits.
        const quint64 span = quint64(highest) - quint64(lowest);
        // The threshold is measured against the span of rowids, not the number of rows.
        if (span < quint64(m_splitThreshold))
            return std::nullopt;

        // The plan is asked for the very statement and values that would run unsplit.
        const auto plan =
            m_db->query(QStringLiteral("explain query plan ") + listSql, condition.values);
        const int detail = plan->fieldIndex(QStringLiteral("detail"));
        bool scansContent = false;
        for (; !plan->atEnd(); plan->next())
            scansContent = scansContent || plan->string(detail) == QLatin1String("SCAN a") ||
                           plan->string(detail) == QLatin1String("SCAN TABLE BookContent AS a");
        const int parts = contentParts();
        // Every part after the first needs a sibling connection, so parts - 1 must open, or the
        // search runs unsplit.
        if (!scansContent || !openSiblings(parts - 1))
            return std::nullopt;
        // span / parts * part never exceeds span, so every cut lies within
        // [lowest, highest].
        std::vector<qint64> cuts;
        for (int part = 1; part < parts; ++part)
            cuts.push_back(qint64(quint64(lowest) + span / quint64(parts) * quint64(part)));
        return cuts;
    } catch (const DatabaseError &) {
        // The plain statement will report what is wrong.
        return std::nullopt; // the plain statement will report what is wrong
    }
}

// Part 0 runs on the provider's own connection, part i on sibling i - 1.
std::unique_ptr<QueryResult> TreeProvider::searchContentInParts(const SqlCondition &condition,
                                                                const std::vector<qint64> &cuts,
                                                                const QString &select)
{
    // The condition sits in parentheses, so that an "or" in it cannot escape the rowid bounds.
    const QString restOfCondition =
        QStringLiteral(" and (") + kAll + condition.sql + QLatin1Char(')');
    const qint64 parts = qint64(cuts.size()) + 1;
    // With one cut at 50, part 0 reads "a.rowid <= 50" and part 1 "a.rowid > 50"; with two parts
    // or more every part has at least one bound after "where ".
    auto partSql = [&](qint64 part) {
        QStringList bounds;
        if (part > 0)
            bounds << QStringLiteral("a.rowid > ") + QString::number(cuts[size_t(part - 1)]);
        if (part < parts - 1)
            bounds << QStringLiteral("a.rowid <= ") + QString::number(cuts[size_t(part)]);
        return select + bounds.join(QStringLiteral(" and ")) + restOfCondition;
    };

    // There may be more siblings than cuts, from an earlier search with more parts; only the first
    // parts - 1 are used.
    std::vector<Database *> connections{m_db};
    {
        const std::lock_guard lock(m_siblingMutex);
        for (const auto &sibling : m_siblings)
            connections.push_back(sibling.get());
    }
    std::vector<std::unique_ptr<QueryResult>> rows(static_cast<size_t>(parts));
    background::parallelFor(parts, int(parts), [&](qint64 begin, qint64 end) {
        for (qint64 part = begin; part < end; ++part)
            rows[size_t(part)] = connections[size_t(part)]->query(partSql(part), condition.values);
    });
    // The parts are appended in rowid order, which gives the order of one whole scan.
    for (size_t part = 1; part < rows.size(); ++part)
        rows.front()->appendRows(std::move(*rows[part]));
    return std::move(rows.front());
}

void TreeProvider::interrupt()
{
    m_db->interrupt();
    const std::lock_guard lock(m_siblingMutex);
    // The flag is set under the lock, so a sibling opened after this call is interrupted as soon
    // as it is opened.
    m_interrupted = true;
    for (const auto &sibling : m_siblings)
        sibling->interrupt();
}

bool TreeProvider::openSiblings(int count)
{
    const std::lock_guard lock(m_siblingMutex);
    // After one failed open no further open is tried, and later calls succeed only if enough
    // siblings exist already.
    while (!m_siblingFailed && int(m_siblings.size()) < count) {
        std::unique_ptr<Database> sibling = m_db->openSibling();
        m_siblingFailed = !sibling;
        if (!sibling)
            break;
        if (m_interrupted)
            sibling->interrupt();
        m_siblings.push_back(std::move(sibling));
    }
    return int(m_siblings.size()) >= count;
}
