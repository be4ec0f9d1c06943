// The nodes of the tree tabs: the record each node stands for, the icons it
// shows, and nodes made in no tree view yet.
#pragma once

#include "catalogue/BookProvider.h"
#include "catalogue/Records.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;
class ImageList;

// What a node of a tree tab stands for: its catalogue record, and what the
// tab keeps about it beside the record.
struct TreeNodeData : TreeNodeRecord {
    TreeNodeData() = default;
    explicit TreeNodeData(const TreeNodeRecord &record) : TreeNodeRecord(record) {}

    QString Keywords;    // words to mark when a page hit is opened
    bool Loaded = false; // its first expansion has loaded the level below
    bool Lazy = false;   // it was made with a placeholder child
};

// The data of a node: QTreeWidgetItem::data(0, Qt::UserRole) holds it.
// Null for a placeholder or a null node.
TreeNodeData *nodeData(const QTreeWidgetItem *node);
void setNodeData(QTreeWidgetItem *node, TreeNodeData *data);

// The image list a tree view's nodes take their images from.
void setTreeImages(QTreeWidget *treeView, const ImageList *images);
const ImageList *treeImages(const QTreeWidget *treeView);
// A node's image by its index in the tree images: from `images`, or from
// the images of the tree view the node is in. nodeImage reads the index
// back (-1 for none).
void setNodeImage(QTreeWidgetItem *node, int index, const ImageList *images = nullptr);
int nodeImage(const QTreeWidgetItem *node);

// How a tree tab asks the window to open a standard: the node activated, the
// standard's record (ownership passes), the document's full path and the
// first page to show.
using OpenBookCallback = std::function<void(QTreeWidgetItem *node, std::unique_ptr<BookRecord> book,
                                            const QString &path, int page)>;

// Children made at a node's first expansion: adds them under the node, their
// records to `records`, their images from `images`.
using DeferredChildren =
    std::function<void(QTreeWidgetItem *node, std::vector<std::unique_ptr<TreeNodeData>> &records,
                       const ImageList *images)>;

// Nodes with their records, in no tree view: a result tree not yet shown,
// or the nodes a tab handed over. Freeing it frees them (GUI thread only,
// like every node).
struct NodeSet {
    QList<QTreeWidgetItem *> items; // top-level nodes, each with its children
    std::vector<std::unique_ptr<TreeNodeData>> records;
    // Nodes among them whose children are made when they are first expanded.
    std::vector<std::pair<QTreeWidgetItem *, DeferredChildren>> deferred;

    NodeSet() = default;
    NodeSet(NodeSet &&other) noexcept;
    NodeSet &operator=(NodeSet &&other) noexcept;
    ~NodeSet();
};

// Adds the nodes of one parent in one tree under parentNode (at the top
// level when it is null); each record goes to nodeList. With placeholders,
// every node gets an empty child that its first expansion replaces.
void addTreeNodes(QTreeWidget *treeView, QTreeWidgetItem *parentNode,
                  std::vector<std::unique_ptr<TreeNodeData>> &nodeList,
                  const QList<TreeNodeRecord> &nodes, bool withPlaceholders);

// A node captioned `caption` with its record and image.
QTreeWidgetItem *makeTreeNode(TreeNodeData *record, const QString &caption, int image,
                              const ImageList *images);
// Moves the record to the end of nodeList and returns it.
TreeNodeData *appendNodeRecord(std::vector<std::unique_ptr<TreeNodeData>> &nodeList,
                               TreeNodeData record);
