// The SQL of the catalogue trees and of the two searches.
#pragma once

#include "catalogue/Records.h"
#include "catalogue/SqlCondition.h"
#include "catalogue/TreeNodeIndex.h"

#include <QHash>
#include <QList>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class Database;
class QueryResult;

// A page that a full-text search found, with its text: for the scans that
// look further into the pages the search narrowed down.
struct PageText {
    qint32 BookID = 0;
    qint32 Page = 0; // from 1
    QString Content{};
};

class TreeProvider
{
public:
    explicit TreeProvider(Database *connection);
    virtual ~TreeProvider();
    TreeProvider(const TreeProvider &) = delete;
    TreeProvider &operator=(const TreeProvider &) = delete;

    // Every operation returns records in storage order, or a count; query
    // failures throw DatabaseError.
    QList<TreeRecord> trees();
    // The nodes of one parent in one tree, TreeID set.
    QList<TreeNodeRecord> treeNodes(qint32 treeId, qint32 parentId);
    // Full-text hits, one per matching page.
    QList<ContentHit> searchContent(const SqlCondition &condition);
    // The same pages with their text, in the same order.
    QList<PageText> searchContentTexts(const SqlCondition &condition);
    // The smallest and largest rowid of the pages' table, for a scan that
    // goes through it a part at a time; nothing when it is empty.
    std::optional<std::pair<qint64, qint64>> contentRowids();
    // The condition narrowed to the pages of rowids from `from` to `upTo`.
    static SqlCondition withinRowids(SqlCondition condition, qint64 from, qint64 upTo);
    // The number of distinct standards among the pages that match.
    qint32 countContentBooks(const SqlCondition &condition);
    // Catalogue matches, one per matching standard.
    QList<BookHit> searchBooks(const SqlCondition &condition);
    qint32 countBooks(const SqlCondition &condition);
    // The number (Num) of each standard, by ID, for the result entries;
    // IDs without a record are left out.
    QHash<qint32, QString> bookNumbers(const QList<qint32> &ids);

    // The number of distinct non-NULL BookID values in a table of full-text
    // hits, which is what the count statement answers; nothing when a BookID
    // cell is neither an integer nor NULL (the count statement then decides).
    static std::optional<qint32> countDistinctBooks(const QueryResult &hits);

    // Tables with at least this many rowids are scanned in parts, one per
    // core (two at least), each on a connection of its own, side by side.
    // 0 turns the split off, the default on a machine with a single core.
    void setSplitThreshold(qint64 rowids) { m_splitThreshold = rowids; }
    qint64 splitThreshold() const { return m_splitThreshold; }
    // How many parts a split search has; 0 (the default): one per core.
    void setSplitParts(int parts) { m_splitParts = parts; }

    // How often each fast path answered, for the tests: a fast path that
    // declines still gives the right rows, only slower.
    struct FastPathCounts {
        int searchesSplit = 0;      // searchContent split over several connections
        int nodeQueriesByIndex = 0; // treeNodes answered through the node index
    };
    const FastPathCounts &fastPathCounts() const { return m_fastPaths; }

    // Abandons the provider's work from another thread: the statement that
    // runs for it fails soon (every part of a split search), and so does
    // every later one.
    void interrupt();

    Database *connection() const { return m_db; }

private:
    void assertConnection() const;
    std::unique_ptr<QueryResult> contentHitTable(const SqlCondition &condition,
                                                 const QString &select);
    int contentParts() const;
    std::optional<std::vector<qint64>> contentCuts(const QString &listSql,
                                                   const SqlCondition &condition);
    std::unique_ptr<QueryResult> searchContentInParts(const SqlCondition &condition,
                                                      const std::vector<qint64> &cuts,
                                                      const QString &select);
    // Opens siblings until there are `count`; false when one cannot be had.
    bool openSiblings(int count);

    Database *m_db; // shared, not owned
    TreeNodeIndex m_nodeIndex;
    // The count of the last full-text hit list, so that the count that
    // follows a search needs no second pass over every page.
    struct LastHits {
        SqlCondition condition;
        qint32 books;
    };
    std::optional<LastHits> m_lastHits;
    qint64 m_splitThreshold;
    int m_splitParts = 0;
    // The connections of the parts after the first, each on the same file.
    // Interrupt reaches them from another thread.
    std::mutex m_siblingMutex;
    std::vector<std::unique_ptr<Database>> m_siblings;
    bool m_interrupted = false;
    bool m_siblingFailed = false;
    FastPathCounts m_fastPaths;
};
