// Where the child nodes of every (tree, parent) pair are stored in the
// treenode table, read once into memory.
//
// Catalogues may have no index on treenode, and then every "select * from
// treenode where treeid=T and parentid=P" scans the whole table: expanding a
// node with a hundred children means a hundred and one scans. This index is
// built with one scan and afterwards gives the rowids of the matching rows,
// so the same rows can be fetched by rowid. Rowids in ascending order are the
// storage order in which the scan returns them.
//
// It declines (and the plain statement runs) when the engine would use an
// index of its own for that statement (its row order is then the engine's),
// when the table has no rowid, or when a treeid or parentid value is not an
// integer (the comparison with an integer is then the engine's business).
#pragma once

#include <QHash>
#include <optional>
#include <vector>

struct sqlite3;

class TreeNodeIndex
{
public:
    // The rowids of the nodes of that tree and parent in ascending order, or
    // nothing when the index cannot answer. Built on the first call.
    std::optional<std::vector<qint64>> rowsOf(sqlite3 *db, qint64 treeId, qint64 parentId);

private:
    struct Key {
        qint64 treeId;
        qint64 parentId;
        bool operator==(const Key &) const = default;
        friend size_t qHash(const Key &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.treeId, key.parentId);
        }
    };
    enum class State { NotBuilt, Ready, Unusable };

    bool build(sqlite3 *db);

    State m_state = State::NotBuilt;
    // Each (tree, parent) numbers a group; the rowids of group g are
    // m_rowids[m_groupStart[g]] up to m_rowids[m_groupStart[g + 1]], in
    // ascending order.
    QHash<Key, quint32> m_groupOf;
    std::vector<quint32> m_groupStart;
    std::vector<qint64> m_rowids;
};
