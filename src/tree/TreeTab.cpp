#include "tree/TreeTab.h"

#include "catalogue/Catalogue.h"
#include "catalogue/CatalogueError.h"
#include "catalogue/TreeProvider.h"
#include "platform/Installation.h"
#include "platform/Paths.h"
#include "platform/ShownText.h"
#include "tree/HitContexts.h"
#include "tree/ImageList.h"
#include "tree/TreeCatalogue.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <exception>
#include <utility>

TreeTab::TreeTab(QTabWidget *owner, const QString &caption, const ImageList *images)
    : QWidget(owner), m_treeView(new QTreeWidget(this)), m_caption(caption), m_images(images)
{
    setWindowTitle(tabCaption(caption));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_treeView);

    m_treeView->setColumnCount(1);
    m_treeView->setHeaderHidden(true);
    m_treeView->setIconSize(images ? images->iconSize() : QSize(16, 16));
    m_treeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_treeView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_treeView->setUniformRowHeights(true);
    // Long captions are scrolled to, not cut short.
    m_treeView->header()->setStretchLastSection(false);
    m_treeView->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // Activation toggles the node itself; the view's own double-click
    // expansion would toggle it a second time and undo it.
    m_treeView->setExpandsOnDoubleClick(false);
    // The selection stays visible while the focus is in the workspace.
    QPalette palette = m_treeView->palette();
    for (const auto role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    m_treeView->setPalette(palette);
    setTreeImages(m_treeView, images);

    connect(m_treeView, &QTreeWidget::itemDoubleClicked, this, [this] { openSelected(); });
    connect(m_treeView, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *node) {
        treeExpanding(node);
        treeExpandedCollapsed(node);
    });
    connect(m_treeView, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem *node) { treeExpandedCollapsed(node); });
    m_treeView->installEventFilter(this);
    m_treeView->viewport()->installEventFilter(this);
}

TreeTab::~TreeTab()
{
    clearNodes();
}

void TreeTab::attachTo(QTabWidget *pageControl)
{
    // A catalogue's tree name is cut to fit the narrow strip; the tool tip
    // holds all of it.
    const int index = pageControl->addTab(this, tabCaption(m_caption));
    pageControl->setTabToolTip(index, plainToolTip(m_caption));
    pageControl->setCurrentWidget(this);
}

// The nodes go first, so that nothing can reach a freed record through them.
void TreeTab::clearNodes()
{
    ++m_generation;
    forgetHitContexts();
    m_deferredChildren.clear();
    m_levelFills.clear();
    m_treeView->clear();
    m_nodeList.clear();
}

void TreeTab::deferChildren(QTreeWidgetItem *node, DeferredChildren make)
{
    node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    m_deferredChildren[node] = std::move(make);
}

bool TreeTab::hasChildren(const QTreeWidgetItem *node) const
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
    make(node, m_nodeList, m_images);
    QList<QTreeWidgetItem *> children;
    for (int i = 0; i < node->childCount(); ++i)
        children.append(node->child(i));
    loadHitContexts(children);
}

void TreeTab::loadHitContexts(const QList<QTreeWidgetItem *> &nodes)
{
    const QList<QTreeWidgetItem *> hits = pageHitNodes(nodes);
    const Database *catalogue = treeCatalogue().connection();
    if (hits.isEmpty() || !catalogue)
        return;
    if (!m_hitContexts)
        m_hitContexts = new HitContexts(this);
    m_hitContexts->load(*catalogue, hits);
}

void TreeTab::forgetHitContexts()
{
    if (m_hitContexts)
        m_hitContexts->forget();
}

NodeSet TreeTab::takeNodes()
{
    ++m_generation;
    forgetHitContexts();
    m_deferredChildren.clear();
    NodeSet nodes;
    nodes.items = m_treeView->invisibleRootItem()->takeChildren();
    nodes.records = std::move(m_nodeList);
    m_nodeList.clear();
    return nodes;
}

NodeSet TreeTab::replaceNodes(NodeSet nodes)
{
    NodeSet old = takeNodes();
    m_nodeList = std::move(nodes.records);
    for (auto &[node, make] : nodes.deferred)
        deferChildren(node, std::move(make));
    const QList<QTreeWidgetItem *> items = std::exchange(nodes.items, {});
    m_treeView->addTopLevelItems(items);
    loadHitContexts(items);
    return old;
}

void TreeTab::openSelected()
{
    reportErrors([this] {
        const QList<QTreeWidgetItem *> selected = m_treeView->selectedItems();
        QTreeWidgetItem *node = selected.isEmpty() ? nullptr : selected.first();
        const TreeNodeRecord *data = nodeData(node);
        if (!data)
            return;
        if (data->TreeNodeTypeID > NodeType::Folder && data->BookID > 0) {
            std::unique_ptr<BookRecord> book =
                treeCatalogue().bookProvider()->bookRecord(data->BookID);
            if (!book)
                return; // a standard the catalogue does not hold opens nothing
            const quint64 generation = m_generation;
            const QString path = documentPathOf(*book);
            if (m_onOpenBook)
                m_onOpenBook(node, std::move(book), path, data->PgBegin);
            // The callback may run a modal loop in which the tree was rebuilt.
            if (generation != m_generation)
                return;
        }
        if (hasChildren(node))
            node->setExpanded(!node->isExpanded());
    });
}

bool TreeTab::eventFilter(QObject *watched, QEvent *event)
{
    // Short captions still get a selection across the whole width.
    if (watched == m_treeView->viewport() && event->type() == QEvent::Resize)
        m_treeView->header()->setMinimumSectionSize(m_treeView->viewport()->width());
    if (watched == m_treeView->viewport() && event->type() == QEvent::ToolTip) {
        showCutCaption(*static_cast<QHelpEvent *>(event));
        return true;
    }
    if (watched == m_treeView && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            openSelected(); // the key still goes on to the tree
    }
    return QWidget::eventFilter(watched, event);
}

// Under the pointer, as plain text (both come from the catalogue): a caption
// that the panel's width cuts off, in full, and what the node says of
// itself (why a standard is greyed, the words around a hit).
void TreeTab::showCutCaption(const QHelpEvent &help)
{
    const QModelIndex index = m_treeView->indexAt(help.pos());
    const QRect rect = m_treeView->visualRect(index);
    const bool cut = index.isValid() &&
                     (rect.left() < 0 || rect.left() + m_treeView->sizeHintForIndex(index).width() >
                                             m_treeView->viewport()->width());
    const QString caption = index.data().toString();
    const QString about = index.data(Qt::AccessibleDescriptionRole).toString();
    QStringList paragraphs;
    if (cut)
        paragraphs << caption;
    if (!about.isEmpty() && !(cut && caption.contains(about.simplified())))
        paragraphs << about;
    if (paragraphs.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    QString tip;
    for (const QString &paragraph : paragraphs)
        tip +=
            QStringLiteral("<p style='white-space:pre-wrap'>%1</p>").arg(paragraph.toHtmlEscaped());
    QToolTip::showText(help.globalPos(), tip, m_treeView->viewport(), rect);
}

// Runs before the node's children are shown: keeps the tree one level ahead
// of what the user has opened, so that a node shows an expand button exactly
// when it has children. Every level is read before the tree changes, so that
// a failing query leaves the node as it was and the next expansion tries
// again. The node is closed again before the error shows, so that no empty
// row stands under it.
void TreeTab::treeExpanding(QTreeWidgetItem *node)
{
    makeDeferredChildren(node);
    if (fillsInSlices(node))
        return;
    const auto collapse = [node] { node->setExpanded(false); };
    reportErrors(
        [this, node] {
            TreeNodeData *data = nodeData(node);
            if (!data || data->Loaded)
                return;
            TreeProvider &trees = *treeCatalogue().treeProvider();

            QList<TreeNodeRecord> ownChildren;
            QList<const TreeNodeRecord *> children;
            if (data->Lazy) {
                ownChildren = trees.treeNodes(data->TreeID, data->ID);
                for (const TreeNodeRecord &child : ownChildren)
                    children.append(&child);
            } else {
                for (int i = 0; i < node->childCount(); ++i)
                    children.append(nodeData(node->child(i)));
            }
            QList<QList<TreeNodeRecord>> grandchildren;
            for (const TreeNodeRecord *child : children)
                grandchildren.append(child ? trees.treeNodes(child->TreeID, child->ID)
                                           : QList<TreeNodeRecord>());

            if (data->Lazy) {
                qDeleteAll(node->takeChildren());
                addTreeNodes(m_treeView, node, m_nodeList, ownChildren, false);
            }
            for (int i = 0; i < node->childCount() && i < grandchildren.size(); ++i)
                addTreeNodes(m_treeView, node->child(i), m_nodeList, grandchildren.at(i), false);
            data->Loaded = true;
        },
        collapse);
}

// A folder of 200,000 children read its grandchildren for seconds before
// the window could repaint. Such a level is filled a slice at a time; a
// failed slice closes the node, and the next expansion goes on from there.
bool TreeTab::fillsInSlices(QTreeWidgetItem *node)
{
    const TreeNodeData *data = nodeData(node);
    if (!data || data->Lazy || data->Loaded || node->childCount() <= kSliceChildren)
        return false;
    LevelFill &fill = m_levelFills[node];
    if (!fill.queued) {
        fill.queued = true;
        QTimer::singleShot(
            0, this, [this, node, generation = m_generation] { fillLevelSlice(node, generation); });
    }
    return true;
}

void TreeTab::fillLevelSlice(QTreeWidgetItem *node, quint64 generation)
{
    const auto found = m_levelFills.find(node);
    if (generation != m_generation || found == m_levelFills.end())
        return; // the tree was made anew
    LevelFill &fill = found->second;
    QElapsedTimer clock;
    clock.start();
    const int end = std::min(node->childCount(), fill.next + kSliceChildren);
    bool failed = false;
    reportErrors(
        [&] {
            TreeProvider &trees = *treeCatalogue().treeProvider();
            for (; fill.next < end && !clock.hasExpired(50); ++fill.next) {
                QTreeWidgetItem *child = node->child(fill.next);
                if (const TreeNodeData *record = nodeData(child))
                    addTreeNodes(m_treeView, child, m_nodeList,
                                 trees.treeNodes(record->TreeID, record->ID), false);
            }
        },
        [&] {
            failed = true;
            fill.queued = false;
            node->setExpanded(false);
        });
    if (failed || generation != m_generation)
        return;
    if (fill.next < node->childCount()) {
        QTimer::singleShot(0, this, [this, node, generation] { fillLevelSlice(node, generation); });
        return;
    }
    nodeData(node)->Loaded = true;
    m_levelFills.erase(node);
}

// Plain folders show an open folder while expanded; other nodes keep the
// image the catalogue gave them.
void TreeTab::treeExpandedCollapsed(QTreeWidgetItem *node)
{
    const TreeNodeRecord *data = nodeData(node);
    if (!data || data->TreeNodeTypeID != NodeType::Folder || data->ImageID != kImageFolderClosed)
        return;
    setNodeImage(node, node->isExpanded() ? kImageFolderOpen : kImageFolderClosed);
}

void TreeTab::reportErrors(const std::function<void()> &work,
                           const std::function<void()> &onFailure)
{
    QString message;
    try {
        work();
        return;
    } catch (const std::exception &error) {
        message = catalogueErrorMessage(error);
    }
    if (onFailure)
        onFailure();
    if (m_onError) {
        m_onError(message);
    } else {
        // The message quotes the engine, which may quote the catalogue.
        QMessageBox box(QMessageBox::Critical, QStringLiteral("PELK"), message, QMessageBox::Ok,
                        this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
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
    return documentPathIn(currentInstallation() + QStringLiteral("/data"), book.Path);
}
