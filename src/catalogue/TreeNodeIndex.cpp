/*
 * Builds, on the first call to rowsOf, an in-memory map from each (treeid, parentid) pair to the
 * rowids of its treenode rows, and answers every later call from memory. build first checks that
 * the engine would answer the node query with a plain table scan and that no column hides the
 * rowid. It then reads every row once, numbers each distinct pair as a group, and counting-sorts
 * the rowids by group into one flat array. A failed build marks the index unusable, so rowsOf
 * returns nothing from then on and the caller runs the plain statement.
 */
#include "catalogue/TreeNodeIndex.h"

#include "storage/SqliteHandles.h"

#include <QByteArray>

namespace
{

// True when the engine answers the node query with a scan of the table
// itself, so that its rows come in rowid order.
bool nodeQueryScansTable(sqlite3 *db)
{
    // Fixed sample values stand in for every pair; column 3 of an explain query plan row is its
    // detail text.
    const Statement plan = prepareStatement(
        db, "explain query plan select * from treenode where treeid=1 and parentid=0");
    // A plan that cannot be prepared declines the index, as does a plan with no rows, since
    // scansTable then stays false.
    if (!plan)
        return false;
    bool scansTable = false;
    while (sqlite3_step(plan.get()) == SQLITE_ROW) {
        const QByteArray detail(reinterpret_cast<const char *>(sqlite3_column_text(plan.get(), 3)));
        // Every step of the plan must be a plain scan of treenode; SQLite has written that step
        // both ways, so both spellings are accepted.
        if (detail != "SCAN treenode" && detail != "SCAN TABLE treenode")
            return false;
        scansTable = true;
    }
    return scansTable;
}

// A column of that name would hide the table's rowid.
bool hasColumnNamedRowid(sqlite3 *db)
{
    const Statement columns =
        prepareStatement(db, "select count(*) from pragma_table_info('treenode') "
                             "where lower(name) in ('rowid','_rowid_','oid')");
    // Any failure to prepare or step counts as having such a column, so build declines rather than
    // read a column as the rowid.
    return !columns || sqlite3_step(columns.get()) != SQLITE_ROW ||
           sqlite3_column_int(columns.get(), 0) != 0;
}

} // namespace

std::optional<std::vector<qint64>> TreeNodeIndex::rowsOf(sqlite3 *db, qint64 treeId,
                                                         qint64 parentId)
{
    // The build is tried only once: Unusable sticks, so a catalogue that fails the checks costs
    // one attempt, not one per call.
    if (m_state == State::NotBuilt)
        m_state = build(db) ? State::Ready : State::Unusable;
    if (m_state != State::Ready)
        return std::nullopt;

    // A pair that appears in no row has no group and gets an empty list, as the plain statement
    // would.
    const auto group = m_groupOf.constFind(Key{treeId, parentId});
    if (group == m_groupOf.cend())
        return std::vector<qint64>();
    // With m_groupStart {0, 3, 5}, group 1 is m_rowids[3] and m_rowids[4].
    return std::vector<qint64>(m_rowids.begin() + m_groupStart[*group],
                               m_rowids.begin() + m_groupStart[*group + 1]);
}

bool TreeNodeIndex::build(sqlite3 *db)
{
    if (!db || !nodeQueryScansTable(db) || hasColumnNamedRowid(db))
        return false;
    const Statement scan = prepareStatement(db, "select rowid, treeid, parentid from treenode");
    if (!scan)
        return false;
    // The group of every row, in scan order.
    QHash<Key, quint32> groupOf;
    std::vector<quint32> groupOfRow;
    std::vector<qint64> rowidOfRow;
    Key lastKey{};
    quint32 lastGroup = 0;
    int stepped;
    while ((stepped = sqlite3_step(scan.get())) == SQLITE_ROW) {
        sqlite3_value *treeId = sqlite3_column_value(scan.get(), 1);
        sqlite3_value *parentId = sqlite3_column_value(scan.get(), 2);
        // One non-integer treeid or parentid anywhere declines the whole index.
        if (sqlite3_value_type(treeId) != SQLITE_INTEGER ||
            sqlite3_value_type(parentId) != SQLITE_INTEGER)
            return false;
        const Key key{sqlite3_value_int64(treeId), sqlite3_value_int64(parentId)};
        // Siblings are often stored together: then the group is the last one.
        if (groupOfRow.empty() || !(key == lastKey)) {
            const auto known = groupOf.constFind(key);
            // New groups are numbered in the order their pair first appears: 0, 1, 2 and so on.
            lastGroup = known != groupOf.cend() ? *known : quint32(groupOf.size());
            if (known == groupOf.cend())
                groupOf.insert(key, lastGroup);
            lastKey = key;
        }
        groupOfRow.push_back(lastGroup);
        rowidOfRow.push_back(sqlite3_column_int64(scan.get(), 0));
    }
    // An error or interrupt before the scan ends leaves the index unbuilt.
    if (stepped != SQLITE_DONE)
        return false;

    // A counting sort by group keeps the scan order within each group.
    std::vector<quint32> groupStart(size_t(groupOf.size()) + 1, 0);
    // With groupOfRow {0, 1, 0}: the counts give {0, 2, 1}, the prefix sums {0, 2, 3}, next starts
    // at {0, 2}, and rows 0, 2 land in slots 0, 1 and row 1 in slot 2.
    for (const quint32 group : groupOfRow)
        ++groupStart[group + 1];
    for (size_t g = 1; g < groupStart.size(); ++g)
        groupStart[g] += groupStart[g - 1];
    std::vector<quint32> next(groupStart.begin(), groupStart.end() - 1);
    std::vector<qint64> rowids(rowidOfRow.size());
    for (size_t row = 0; row < rowidOfRow.size(); ++row)
        rowids[next[groupOfRow[row]]++] = rowidOfRow[row];

    // The members are set only after a complete read, so a failed build leaves them empty.
    m_groupOf = std::move(groupOf);
    m_groupStart = std::move(groupStart);
    m_rowids = std::move(rowids);
    return true;
}
