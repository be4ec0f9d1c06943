/*
 * Answers "which treenode rows have this tree and parent" from a sorted in-memory copy of (treeid,
 * parentid, rowid). The copy is built on the first lookup. It is built only when the engine's own
 * plan for that query is a plain table scan and rowid is not hidden by a column. In that case the
 * rowids come back in the order the engine's scan would give. Once build fails, the state stays
 * Unusable and every later call returns nullopt without retrying.
 */
#include "DataProvider/TreeNodeIndex.h"

#include <QByteArray>
#include <algorithm>
#include <limits>
#include <memory>
#include <sqlite3.h>

namespace
{

// Finalizes the statement on every return path.
struct StatementFinalizer {
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

Statement prepare(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    // A failed prepare may still leave a statement behind, so it is finalized before null is
    // returned.
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return Statement(statement);
}

// True when the engine answers the node query with a scan of the table
// itself, so that its rows come in rowid order.
bool nodeQueryScansTable(sqlite3 *db)
{
    // Column 3 of the plan is its detail text. Every row must be a scan of treenode, in either
    // wording, so any use of an index rejects the index. An empty plan or a failed prepare also
    // counts as no.
    const Statement plan =
        prepare(db, "explain query plan select * from treenode where treeid=1 and parentid=0");
    if (!plan)
        return false;
    bool scansTable = false;
    while (sqlite3_step(plan.get()) == SQLITE_ROW) {
        const QByteArray detail(reinterpret_cast<const char *>(sqlite3_column_text(plan.get(), 3)));
        if (detail != "SCAN treenode" && detail != "SCAN TABLE treenode")
            return false;
        scansTable = true;
    }
    return scansTable;
}

// A column of that name would hide the table's rowid.
bool hasColumnNamedRowid(sqlite3 *db)
{
    const Statement columns = prepare(db, "select count(*) from pragma_table_info('treenode') "
                                          "where lower(name) in ('rowid','_rowid_','oid')");
    // A failed prepare or step counts as having such a column, so the index is refused.
    return !columns || sqlite3_step(columns.get()) != SQLITE_ROW ||
           sqlite3_column_int(columns.get(), 0) != 0;
}

} // namespace

std::optional<std::vector<qint64>> TreeNodeIndex::rowsOf(sqlite3 *db, qint64 treeId,
                                                         qint64 parentId)
{
    if (m_state == State::NotBuilt)
        m_state = build(db) ? State::Ready : State::Unusable;
    if (m_state != State::Ready)
        return std::nullopt;

    // With entries ordered by tree, parent, then rowid, the smallest rowid makes lower_bound land
    // on the first entry of the pair. Entries (1,0,5), (1,0,9) and (1,2,3) give [5, 9] for (1, 0),
    // and an empty vector for a pair that has no rows.
    const Entry first{treeId, parentId, std::numeric_limits<qint64>::min()};
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), first);
    std::vector<qint64> rowids;
    for (; it != m_entries.end() && it->treeId == treeId && it->parentId == parentId; ++it)
        rowids.push_back(it->rowid);
    return rowids;
}

bool TreeNodeIndex::build(sqlite3 *db)
{
    if (!db || !nodeQueryScansTable(db) || hasColumnNamedRowid(db))
        return false;
    const Statement scan = prepare(db, "select rowid, treeid, parentid from treenode");
    if (!scan)
        return false;
    std::vector<Entry> entries;
    int stepped;
    while ((stepped = sqlite3_step(scan.get())) == SQLITE_ROW) {
        // A non-integer treeid or parentid would not compare as the SQL query compares it, so the
        // whole index is given up.
        if (sqlite3_column_type(scan.get(), 1) != SQLITE_INTEGER ||
            sqlite3_column_type(scan.get(), 2) != SQLITE_INTEGER)
            return false;
        entries.push_back({sqlite3_column_int64(scan.get(), 1), sqlite3_column_int64(scan.get(), 2),
                           sqlite3_column_int64(scan.get(), 0)});
    }
    // An error in the middle of the scan rejects the index. m_entries is replaced only after a
    // complete scan.
    if (stepped != SQLITE_DONE)
        return false;
    std::sort(entries.begin(), entries.end());
    m_entries = std::move(entries);
    return true;
}
