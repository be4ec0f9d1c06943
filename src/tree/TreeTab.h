// A page of the left page control: one catalogue tree (or the search
// results), loaded level by level as the user opens it, and the records
// behind its nodes.
#pragma once

#include "catalogue/BookProvider.h"
#include "catalogue/Records.h"
#include "tree/TreeNodes.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class QHelpEvent;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class HitContexts;
class ImageList;

class TreeTab : public QWidget
{
    Q_OBJECT
public:
    // Not yet a page of `owner`: attachTo makes it one. `images` must outlive
    // the tab.
    TreeTab(QTabWidget *owner, const QString &caption, const ImageList *images);
    ~TreeTab() override;

    // Becomes a page of pageControl, captioned, and its active page.
    void attachTo(QTabWidget *pageControl);
    // Frees every record and removes every node; the tab stays usable.
    void clearNodes();
    // Removes every node like clearNodes, but hands nodes and records over.
    NodeSet takeNodes();
    // Shows the nodes in place of the tab's own, which are handed back.
    NodeSet replaceNodes(NodeSet nodes);
    // Activation (double-click, Enter): opens the standard of the selected
    // node, if it stands for one, and toggles the node.
    void openSelected();

    const ImageList *images() const { return m_images; }
    QTreeWidget *treeView() const { return m_treeView; }
    // The records of the tab's nodes; nodes added to the view put theirs here.
    std::vector<std::unique_ptr<TreeNodeData>> &nodeList() { return m_nodeList; }

    // Children that `make` adds to the node at its first expansion; the node
    // shows an expand button until then. For result trees too large to be
    // made at once. Forgotten with the node (clearNodes, takeNodes).
    void deferChildren(QTreeWidgetItem *node, DeferredChildren make);
    // The node has children, or will have them at its first expansion.
    bool hasChildren(const QTreeWidgetItem *node) const;

    const OpenBookCallback &onOpenBook() const { return m_onOpenBook; }
    void setOnOpenBook(OpenBookCallback onOpenBook) { m_onOpenBook = std::move(onOpenBook); }
    // Shows a catalogue error raised while the user worked in the tree
    // (loading a level, reading a standard's record). Unset: a plain error
    // box.
    void setOnError(std::function<void(const QString &message)> onError)
    {
        m_onError = std::move(onError);
    }

    // A level of more children than this is filled in slices of at most
    // this many, each also ended after 50 ms.
    static constexpr int kSliceChildren = 500;
    // Whether a large level is still being filled.
    bool isFillingLevels() const { return !m_levelFills.empty(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showCutCaption(const QHelpEvent &help);
    void treeExpanding(QTreeWidgetItem *node);
    // A level of many children gets its grandchildren a slice at a time,
    // each slice a queued call, so that the window repaints between them.
    bool fillsInSlices(QTreeWidgetItem *node);
    void fillLevelSlice(QTreeWidgetItem *node, quint64 generation);
    void makeDeferredChildren(QTreeWidgetItem *node);
    void treeExpandedCollapsed(QTreeWidgetItem *node);
    // Runs the work; a failure is reported after onFailure has run.
    void reportErrors(const std::function<void()> &work,
                      const std::function<void()> &onFailure = {});
    // The words around each hit, for the page-hit nodes among these.
    void loadHitContexts(const QList<QTreeWidgetItem *> &nodes);
    void forgetHitContexts();

    QTreeWidget *m_treeView; // owned (child)
    std::vector<std::unique_ptr<TreeNodeData>> m_nodeList;
    OpenBookCallback m_onOpenBook;
    std::function<void(const QString &message)> m_onError;
    QString m_caption;
    const ImageList *m_images;
    quint64 m_generation = 0; // counts clearNodes
    std::unordered_map<const QTreeWidgetItem *, DeferredChildren> m_deferredChildren;
    HitContexts *m_hitContexts = nullptr; // owned (child), made for the first page hits
    struct LevelFill {
        int next = 0;        // the first child whose children are still to read
        bool queued = false; // a slice is on its way; false after a failed one
    };
    std::unordered_map<const QTreeWidgetItem *, LevelFill> m_levelFills;
};

// The full path of a standard's document: the data directory of the
// current installation and the record's Path. A Path that would lead out of the data
// directory gives a path inside it that names no file, so opening it finds
// a missing document.
QString documentPathOf(const BookRecord &book);
QString documentPathIn(const QString &dataDir, const QString &storedPath);
