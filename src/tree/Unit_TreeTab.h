// A page of the left page control: one catalogue tree (or the search
// results), loaded level by level as the user opens it, and the records
// behind its nodes.
#pragma once

#include "DataProvider/Unit_BookProvider.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TImageList;

// The record behind a node. Placeholder children (which only make a node
// show its expand button) have none.
struct TTreeNodeData {
    qint32 ID = 0;     // the node's key in the catalogue; 0 in result trees
    qint32 TreeID = 0; // the catalogue tree it belongs to; 0 in result trees
    QString Name;
    qint32 ParentID = 0;
    qint32 BookID = 0;  // the standard the node opens; 0 or less for none
    qint32 PgBegin = 0; // the page the standard opens at
    qint32 PgEnd = 0;
    qint32 ImageID = 0;        // index into the tree images
    qint32 TreeNodeTypeID = 0; // 0 folder, 1 standard (and other positive values), 2 page hit
    QString Keywords;          // words to mark when a page hit is opened
    bool Loaded = false;       // its first expansion has loaded the level below
    bool Lazy = false;         // it was made with a placeholder child
};

// Node types.
enum : qint32 { kNodeFolder = 0, kNodeBook = 1, kNodePageHit = 2 };

// The record of a node: QTreeWidgetItem::data(0, Qt::UserRole) holds it.
// Null for a placeholder or a null node.
TTreeNodeData *nodeData(const QTreeWidgetItem *node);
void setNodeData(QTreeWidgetItem *node, TTreeNodeData *data);

// The image list a tree view's nodes take their images from.
void setTreeImages(QTreeWidget *treeView, const TImageList *images);
const TImageList *treeImages(const QTreeWidget *treeView);
// A node's image by its index in the tree images: from `images`, or from
// the images of the tree view the node is in. nodeImage reads the index
// back (-1 for none).
void setNodeImage(QTreeWidgetItem *node, int index, const TImageList *images = nullptr);
int nodeImage(const QTreeWidgetItem *node);

// How a tree tab asks the window to open a standard: the node activated, the
// standard's record (ownership passes), the document's full path and the
// first page to show.
using TOpenBookCallback = std::function<void(QTreeWidgetItem *node, std::unique_ptr<TBookData> book,
                                             const QString &path, int page)>;

// Children made at a node's first expansion: adds them under the node, their
// records to `records`, their images from `images`.
using TDeferredChildren =
    std::function<void(QTreeWidgetItem *node, std::vector<std::unique_ptr<TTreeNodeData>> &records,
                       const TImageList *images)>;

// Nodes with their records, in no tree view: a result tree built away from
// the GUI thread, or the nodes a tab handed over. Freeing it frees them.
struct TNodeSet {
    QList<QTreeWidgetItem *> items; // top-level nodes, each with its children
    std::vector<std::unique_ptr<TTreeNodeData>> records;
    // Nodes among them whose children are made when they are first expanded.
    std::vector<std::pair<QTreeWidgetItem *, TDeferredChildren>> deferred;

    TNodeSet() = default;
    TNodeSet(TNodeSet &&other) noexcept;
    TNodeSet &operator=(TNodeSet &&other) noexcept;
    ~TNodeSet();
};

class TTreeTab : public QWidget
{
    Q_OBJECT
public:
    // Not yet a page of `owner`: AttachTo makes it one. `images` must outlive
    // the tab.
    TTreeTab(QTabWidget *owner, const QString &caption, const TImageList *images);
    ~TTreeTab() override;

    // Becomes a page of pageControl, captioned, and its active page.
    void AttachTo(QTabWidget *pageControl);
    // Frees every record and removes every node; the tab stays usable.
    void ClearNodes();
    // Removes every node like ClearNodes, but hands nodes and records over,
    // so that a large tree can be freed away from the GUI thread.
    TNodeSet TakeNodes();
    // Shows the nodes in place of the tab's own, which are handed back.
    TNodeSet ReplaceNodes(TNodeSet nodes);
    // Activation (double-click, Enter): opens the standard of the selected
    // node, if it stands for one, and toggles the node.
    void OpenSelected();

    const TImageList *images() const { return m_images; }

    // Children that `make` adds to the node at its first expansion; the node
    // shows an expand button until then. For result trees too large to be
    // made at once. Forgotten with the node (ClearNodes, TakeNodes).
    void DeferChildren(QTreeWidgetItem *node, TDeferredChildren make);
    // The node has children, or will have them at its first expansion.
    bool HasChildren(const QTreeWidgetItem *node) const;

    TOpenBookCallback OnOpenBook;
    // Shows a catalogue error raised while the user worked in the tree
    // (loading a level, reading a standard's record). Unset: a plain error
    // box.
    std::function<void(const QString &message)> OnError;
    QTreeWidget *TreeView; // owned (child)
    std::vector<std::unique_ptr<TTreeNodeData>> NodeList;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void TreeExpanding(QTreeWidgetItem *node);
    void makeDeferredChildren(QTreeWidgetItem *node);
    void TreeExpandedCollapsed(QTreeWidgetItem *node);
    void openBookOf(QTreeWidgetItem *node, const TTreeNodeData &data);
    void reportErrors(const std::function<void()> &work);

    QString m_caption;
    const TImageList *m_images;
    quint64 m_generation = 0; // counts ClearNodes
    std::unordered_map<const QTreeWidgetItem *, TDeferredChildren> m_deferredChildren;
};

// The full path of a standard's document: the data directory beside the
// executable and the record's Path. A Path that would lead out of the data
// directory gives a path inside it that names no file, so opening it finds
// a missing document.
QString documentPathOf(const TBookData &book);
QString documentPathIn(const QString &dataDir, const QString &storedPath);
