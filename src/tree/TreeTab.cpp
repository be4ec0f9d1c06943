#include "tree/TreeTab.h"

#include "catalogue/Catalogue.h"
#include "platform/Paths.h"
#include "tree/ImageList.h"
#include "catalogue/SearchResults.h"
#include "tree/TreeCatalogue.h"
#include "tree/TreeBuilder.h"

#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <exception>
#include <utility>

TreeNodeRecord *nodeData(const QTreeWidgetItem *node)
{
    if (!node)
        return nullptr;
    return static_cast<TreeNodeRecord *>(node->data(0, Qt::UserRole).value<void *>());
}

void setNodeData(QTreeWidgetItem *node, TreeNodeRecord *data)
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

TreeTab::TreeTab(QTabWidget *owner, const QString &caption, const ImageList *images)
    : QWidget(owner), TreeView(new QTreeWidget(this)), m_caption(caption), m_images(images)
{
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TreeView);

    TreeView->setColumnCount(1);
    TreeView->setHeaderHidden(true);
    TreeView->setIconSize(images ? images->size() : QSize(16, 16));
    TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView->setSelectionMode(QAbstractItemView::SingleSelection);
    TreeView->setUniformRowHeights(true);
    // Long captions are scrolled to, not cut short.
    TreeView->header()->setStretchLastSection(false);
    TreeView->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // Activation toggles the node itself; the view's own double-click
    // expansion would toggle it a second time and undo it.
    TreeView->setExpandsOnDoubleClick(false);
    // The selection stays visible while the focus is in the workspace.
    QPalette palette = TreeView->palette();
    for (const auto role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    TreeView->setPalette(palette);
    setTreeImages(TreeView, images);

    connect(TreeView, &QTreeWidget::itemDoubleClicked, this, [this] { OpenSelected(); });
    connect(TreeView, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *node) {
        TreeExpanding(node);
        TreeExpandedCollapsed(node);
    });
    connect(TreeView, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem *node) { TreeExpandedCollapsed(node); });
    TreeView->installEventFilter(this);
    TreeView->viewport()->installEventFilter(this);
}

TreeTab::~TreeTab()
{
    ClearNodes();
}

void TreeTab::AttachTo(QTabWidget *pageControl)
{
    pageControl->addTab(this, m_caption);
    pageControl->setCurrentWidget(this);
}

// The nodes go first, so that nothing can reach a freed record through them.
void TreeTab::ClearNodes()
{
    ++m_generation;
    m_deferredChildren.clear();
    TreeView->clear();
    NodeList.clear();
}

void TreeTab::DeferChildren(QTreeWidgetItem *node, DeferredChildren make)
{
    node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    m_deferredChildren[node] = std::move(make);
}

bool TreeTab::HasChildren(const QTreeWidgetItem *node) const
{
    return node->childCount() > 0 || m_deferredChildren.count(node) > 0;
}

void TreeTab::makeDeferredChildren(QTreeWidgetItem *node)
{
    const auto deferred = m_deferredChildren.find(node);
    if (deferred == m_deferredChildren.end())
        return;
    const DeferredChildren make = std::move(deferred->second);
    m_deferredChildren.erase(deferred);
    node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    make(node, NodeList, m_images);
}

NodeSet TreeTab::TakeNodes()
{
    ++m_generation;
    m_deferredChildren.clear();
    NodeSet nodes;
    nodes.items = TreeView->invisibleRootItem()->takeChildren();
    nodes.records = std::move(NodeList);
    NodeList.clear();
    return nodes;
}

NodeSet TreeTab::ReplaceNodes(NodeSet nodes)
{
    NodeSet old = TakeNodes();
    NodeList = std::move(nodes.records);
    for (auto &[node, make] : nodes.deferred)
        DeferChildren(node, std::move(make));
    TreeView->addTopLevelItems(std::exchange(nodes.items, {}));
    return old;
}

NodeSet::NodeSet(NodeSet &&other) noexcept
    : items(std::exchange(other.items, {})), records(std::move(other.records)),
      deferred(std::move(other.deferred))
{
}

NodeSet &NodeSet::operator=(NodeSet &&other) noexcept
{
    qDeleteAll(items);
    items = std::exchange(other.items, {});
    records = std::move(other.records);
    deferred = std::move(other.deferred);
    return *this;
}

// The nodes go before their records.
NodeSet::~NodeSet()
{
    qDeleteAll(items);
}

void TreeTab::OpenSelected()
{
    reportErrors([this] {
        const QList<QTreeWidgetItem *> selected = TreeView->selectedItems();
        QTreeWidgetItem *node = selected.isEmpty() ? nullptr : selected.first();
        const TreeNodeRecord *data = nodeData(node);
        if (!data)
            return;
        if (data->TreeNodeTypeID > 0 && data->BookID > 0) {
            std::unique_ptr<BookRecord> book =
                treeCatalogue().bookProvider()->GetBookData(data->BookID);
            if (!book)
                return; // a standard the catalogue does not hold opens nothing
            const quint64 generation = m_generation;
            const QString path = documentPathOf(*book);
            if (OnOpenBook)
                OnOpenBook(node, std::move(book), path, data->PgBegin);
            // The callback may run a modal loop in which the tree was rebuilt.
            if (generation != m_generation)
                return;
        }
        if (HasChildren(node))
            node->setExpanded(!node->isExpanded());
    });
}

bool TreeTab::eventFilter(QObject *watched, QEvent *event)
{
    // Short captions still get a selection across the whole width.
    if (watched == TreeView->viewport() && event->type() == QEvent::Resize)
        TreeView->header()->setMinimumSectionSize(TreeView->viewport()->width());
    if (watched == TreeView && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            OpenSelected(); // the key still goes on to the tree
    }
    return QWidget::eventFilter(watched, event);
}

// Runs before the node's children are shown: keeps the tree one level ahead
// of what the user has opened, so that a node shows an expand button exactly
// when it has children. Every level is read before the tree changes, so that
// a failing query leaves the node as it was and the next expansion tries
// again.
void TreeTab::TreeExpanding(QTreeWidgetItem *node)
{
    makeDeferredChildren(node);
    reportErrors([this, node] {
        TreeNodeRecord *data = nodeData(node);
        if (!data || data->Loaded)
            return;
        TreeProvider &trees = *treeCatalogue().treeProvider();

        QList<TreeNodeRecord> ownChildren;
        QList<const TreeNodeRecord *> children;
        if (data->Lazy) {
            ownChildren = readTreeNodes(trees, data->TreeID, data->ID);
            for (const TreeNodeRecord &child : ownChildren)
                children.append(&child);
        } else {
            for (int i = 0; i < node->childCount(); ++i)
                children.append(nodeData(node->child(i)));
        }
        QList<QList<TreeNodeRecord>> grandchildren;
        for (const TreeNodeRecord *child : children)
            grandchildren.append(child ? readTreeNodes(trees, child->TreeID, child->ID)
                                       : QList<TreeNodeRecord>());

        if (data->Lazy) {
            qDeleteAll(node->takeChildren());
            addTreeNodes(TreeView, node, NodeList, ownChildren, false);
        }
        for (int i = 0; i < node->childCount() && i < grandchildren.size(); ++i)
            addTreeNodes(TreeView, node->child(i), NodeList, grandchildren.at(i), false);
        data->Loaded = true;
    });
}

// Plain folders show an open folder while expanded; other nodes keep the
// image the catalogue gave them.
void TreeTab::TreeExpandedCollapsed(QTreeWidgetItem *node)
{
    const TreeNodeRecord *data = nodeData(node);
    if (!data || data->TreeNodeTypeID != kNodeFolder || data->ImageID != kImageFolderClosed)
        return;
    setNodeImage(node, node->isExpanded() ? kImageFolderOpen : kImageFolderClosed);
}

void TreeTab::reportErrors(const std::function<void()> &work)
{
    QString message;
    try {
        work();
        return;
    } catch (const std::exception &error) {
        message = QString::fromUtf8(error.what());
    }
    if (OnError)
        OnError(message);
    else
        QMessageBox::critical(this, QStringLiteral("PELK"), message);
}

QString documentPathIn(const QString &dataDir, const QString &storedPath)
{
    if (const auto full = resolveStoredPath(dataDir, storedPath))
        return *full;
    // One name inside the data directory, beginning with a backslash: never
    // "." or "..", never a path of several steps, so it cannot lead out.
    QString name = storedPath;
    name.replace(QLatin1Char('/'), QLatin1Char('\\'));
    name.remove(QChar(0));
    if (!name.startsWith(QLatin1Char('\\')))
        name.prepend(QLatin1Char('\\'));
    return QDir::cleanPath(dataDir) + QLatin1Char('/') + name;
}

QString documentPathOf(const BookRecord &book)
{
    return documentPathIn(executableDir() + QStringLiteral("/data"), book.Path);
}
