/*
 * Ties tree-widget items to the records they show and to their images, and provides NodeSet, which
 * owns nodes and records outside any view. A node keeps a raw pointer to its record in
 * Qt::UserRole and its image index in a role of its own; the records are owned by a vector such as
 * NodeSet::records or a tab's node list. makeTreeNode and addTreeNodes make nodes with record,
 * image and in-force marking.
 */
#include "tree/TreeNodes.h"

#include "catalogue/StandardStatus.h"
#include "platform/ShownText.h"
#include "tree/ImageList.h"
#include "tree/TreeCatalogue.h"

#include <QBrush>
#include <QDate>

#include <QTreeWidget>

TreeNodeData *nodeData(const QTreeWidgetItem *node)
{
    if (!node)
        return nullptr;
    // The pointer is stored untyped, so only items made with setNodeData give a record; a
    // placeholder child has no data and gives null.
    return static_cast<TreeNodeData *>(node->data(0, Qt::UserRole).value<void *>());
}

void setNodeData(QTreeWidgetItem *node, TreeNodeData *data)
{
    node->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void *>(data)));
}

namespace
{
const char *const kImagesProperty = "pelkTreeImages";
constexpr int kImageRole = Qt::UserRole + 1;
} // namespace

void setTreeImages(QTreeWidget *treeView, const ImageList *images)
{
    // The list is kept as an untyped property on the view, not owned by it.
    treeView->setProperty(kImagesProperty, QVariant::fromValue(static_cast<const void *>(images)));
}

const ImageList *treeImages(const QTreeWidget *treeView)
{
    if (!treeView)
        return nullptr;
    return static_cast<const ImageList *>(
        treeView->property(kImagesProperty).value<const void *>());
}

void setNodeImage(QTreeWidgetItem *node, int index, const ImageList *images)
{
    // A node not yet in a view has no tree widget, so without images it gets an empty icon while
    // its index is still kept.
    if (!images)
        images = treeImages(node->treeWidget());
    node->setData(0, kImageRole, index);
    node->setIcon(0, images ? images->icon(index) : QIcon());
}

int nodeImage(const QTreeWidgetItem *node)
{
    const QVariant index = node->data(0, kImageRole);
    return index.isValid() ? index.toInt() : -1;
}

NodeSet::NodeSet(NodeSet &&other) noexcept
    : items(std::exchange(other.items, {})), records(std::move(other.records)),
      deferred(std::move(other.deferred))
{
}

NodeSet &NodeSet::operator=(NodeSet &&other) noexcept
{
    // This set's own nodes are freed before the other's are taken over.
    qDeleteAll(items);
    items = std::exchange(other.items, {});
    records = std::move(other.records);
    deferred = std::move(other.deferred);
    return *this;
}

// The nodes go before their records.
NodeSet::~NodeSet()
{
    // The records are destroyed after this body, with the members, so no node outlives the record
    // it points to.
    qDeleteAll(items);
}

TreeNodeData *appendNodeRecord(std::vector<std::unique_ptr<TreeNodeData>> &nodeList,
                               TreeNodeData record)
{
    nodeList.push_back(std::make_unique<TreeNodeData>(std::move(record)));
    return nodeList.back().get();
}

namespace
{

// A standard out of force (replaced, or not yet in force) is greyed and its
// tool tip says why, so that nobody takes an old edition, or one that does
// not apply yet, by mistake. One whose replacement has not taken effect is
// still in force: it only says when it will be replaced.
void markStanding(QTreeWidgetItem *node, const TreeNodeData &record)
{
    if (record.BookID <= 0 || record.TreeNodeTypeID == NodeType::Folder ||
        record.TreeNodeTypeID == NodeType::PageHit)
        return;
    // Standing is worked out against today's date each time a node is made.
    const Standing standing = treeReplacements().standingOn(record.BookID, QDate::currentDate());
    if (standing.reason.isEmpty())
        return;
    if (!standing.inForce)
        node->setForeground(0, QBrush(Qt::gray));
    node->setToolTip(0, plainToolTip(standing.reason));
    node->setData(0, Qt::AccessibleDescriptionRole, standing.reason);
}

} // namespace

QTreeWidgetItem *makeTreeNode(TreeNodeData *record, const QString &caption, int image,
                              const ImageList *images)
{
    // A catalogue's name reads as stored, on one line.
    auto *node = new QTreeWidgetItem(QStringList{shownText(caption)});
    setNodeData(node, record);
    setNodeImage(node, image, images);
    markStanding(node, *record);
    return node;
}

void addTreeNodes(QTreeWidget *treeView, QTreeWidgetItem *parentNode,
                  std::vector<std::unique_ptr<TreeNodeData>> &nodeList,
                  const QList<TreeNodeRecord> &nodes, bool withPlaceholders)
{
    const ImageList *images = treeImages(treeView);
    QList<QTreeWidgetItem *> items;
    items.reserve(nodes.size());
    for (const TreeNodeRecord &node : nodes) {
        TreeNodeData *record = appendNodeRecord(nodeList, TreeNodeData{node});
        // Lazy tells the first expansion to read this node's own children before its
        // grandchildren.
        record->Lazy = withPlaceholders;
        QTreeWidgetItem *item = makeTreeNode(record, record->Name, record->ImageID, images);
        if (withPlaceholders)
            item->addChild(new QTreeWidgetItem);
        items.append(item);
    }
    // All nodes are added in one call after the loop, not one by one.
    if (parentNode)
        parentNode->addChildren(items);
    else
        treeView->addTopLevelItems(items);
}
