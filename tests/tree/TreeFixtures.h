// A small catalogue with trees of every kind of node, opened as the
// catalogue the tree tabs read, and a counter of the queries they run.
#pragma once

#include "catalogue/Catalogue.h"
#include "tree/ImageList.h"
#include "tree/TreeTab.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

struct sqlite3;
class Database;

// Tree 1 "按专业分类":
//   10 结构设计 (folder)
//      20 混凝土结构设计规范 (standard 5, page 3)
//      21 抗震 (folder)
//         30 建筑抗震设计规范 (standard 7)
//      22 附录 (page hit type, no standard)
//   11 空文件夹 (folder without children)
//   12 规范系列 (folder with image 6)
//      31 带条文的规范 (standard 5, with a child)
//         32 条文说明 (standard 5, page 20)
//      33 缺失的规范 (standard 99, not in books; with a child)
//         35 缺失规范的条文 (folder)
//      34 其它类型 (type 3, standard 7, page 2)
//      36 目录外的路径 (standard 8, whose Path leaves the data directory)
// Tree 2 "按类别分类":
//   50 结构类 (folder with image 5)
//      51 混凝土结构设计规范 (standard 5)
// Page text: "混凝土" on pages 5/1, 5/2, 7/1, 5/12 in that order.
void fillTreeCatalogue(sqlite3 *db);
// The same without any tree.
void fillCatalogueWithoutTrees(sqlite3 *db);

// Counts the statements one connection runs.
class QueryCounter
{
public:
    explicit QueryCounter(Database &connection);
    ~QueryCounter();
    // Reads of one level of a tree ("select * from treenode where ...").
    int nodeQueries() const { return m_nodeQueries; }
    int all() const { return m_all; }
    void reset() { m_nodeQueries = m_all = 0; }

private:
    static int traced(unsigned kind, void *context, void *statement, void *sql);
    sqlite3 *m_db;
    int m_nodeQueries = 0;
    int m_all = 0;
};

// An installation with a catalogue, set as the catalogue the tree tabs read,
// a left page control and the tree images.
class TreeTest : public ::testing::Test
{
protected:
    explicit TreeTest(std::function<void(sqlite3 *)> fill = fillTreeCatalogue);
    ~TreeTest() override;

    Database &connection();
    // buildTreeTabs with a callback that records what it is asked to open.
    TreeTab *buildTabs();
    TreeTab *tabCaptioned(const QString &caption);
    // The node with that caption anywhere in the tab's tree.
    QTreeWidgetItem *node(TreeTab *tab, const QString &caption);

    struct OpenRequest {
        QString nodeCaption;
        qint32 bookID;
        QString path;
        int page;
    };

    QTemporaryDir dir;
    std::unique_ptr<Catalogue> catalogue;
    ImageList images = makeTreeImageList();
    QTabWidget pageLeft;
    QList<OpenRequest> opened;
};

// The captions of a tree, one line a node, indented two spaces a level.
QStringList outline(const QTreeWidget *tree);
QStringList outline(const QTreeWidgetItem *node, int depth = 0);
