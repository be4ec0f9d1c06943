/*
 * Builds the left page control's tree tabs from the catalogue and fills the result tab with search
 * results. Every node gets a record that appendRecord stores in its tab's NodeList, and the node
 * keeps only a raw pointer to it through setNodeData, so records live until the tab frees them.
 * BuildTreeTabs replaces all pages with one tab per catalogue tree, each showing its top level,
 * and appends an empty result tab, which it returns. The ShowFullTextResults and
 * ShowCatalogueResults overloads clear that tab, build a new root and bring it to the front. The
 * overloads without a results argument first read the results from the catalogue.
 */
#include "tree/Unit_TreeBuilder.h"

#include "DataProvider/Unit_DataBase.h"
#include "tree/ImageList.h"
#include "tree/TreeCatalogue.h"

#include <QTabWidget>
#include <QTreeWidget>

namespace
{

// The vector holds pointers, so the record keeps its address when the vector grows; the returned
// pointer is valid as long as nodeList owns the record.
TTreeNodeData *appendRecord(std::vector<std::unique_ptr<TTreeNodeData>> &nodeList,
                            TTreeNodeData record)
{
    nodeList.push_back(std::make_unique<TTreeNodeData>(std::move(record)));
    return nodeList.back().get();
}

// The node is in no tree view yet, so the image list is passed in rather than looked up from a
// view; the caller adds the node.
QTreeWidgetItem *makeNode(TTreeNodeData *record, const QString &caption, int image,
                          const TImageList *images)
{
    auto *node = new QTreeWidgetItem(QStringList{caption});
    setNodeData(node, record);
    setNodeImage(node, image, images);
    return node;
}

// The top level is added with placeholders, so each first-level node shows an expand button before
// its children are read.
TTreeTab *addTreeTab(QTabWidget *pageLeft, const QString &caption, const TImageList *images,
                     const TOpenBookCallback &onOpenBook, const QList<TTreeNodeData> &firstLevel)
{
    auto *tab = new TTreeTab(pageLeft, caption, images);
    addTreeNodes(tab->TreeView, nullptr, tab->NodeList, firstLevel, true);
    tab->AttachTo(pageLeft);
    tab->OnOpenBook = onOpenBook;
    return tab;
}

// The root of a result tree; its records never read the catalogue when
// expanded.
QTreeWidgetItem *makeResultRoot(TTreeTab *resultTab, const QString &caption, qint32 count)
{
    // The record keeps the closed-folder image while the node starts with the open one, since
    // showResultTree expands the root.
    TTreeNodeData record;
    record.TreeNodeTypeID = kNodeFolder;
    record.ImageID = kImageFolderClosed;
    record.Loaded = true;
    return makeNode(appendRecord(resultTab->NodeList, std::move(record)),
                    resultRootCaption(caption, count), kImageFolderOpen, resultTab->images());
}

QTreeWidgetItem *makeResultBook(TTreeTab *resultTab, qint32 bookID, const QString &name)
{
    TTreeNodeData record;
    record.BookID = bookID;
    record.Name = name;
    record.TreeNodeTypeID = kNodeBook;
    // Opening a standard from the results starts at its first page.
    record.PgBegin = 1;
    record.ImageID = kImageResultBook;
    record.Loaded = true;
    return makeNode(appendRecord(resultTab->NodeList, std::move(record)), name, kImageResultBook,
                    resultTab->images());
}

QTreeWidgetItem *makePageHit(TTreeTab *resultTab, const ContentHit &hit, const QString &keywords)
{
    TTreeNodeData record;
    record.BookID = hit.BookID;
    record.TreeNodeTypeID = kNodePageHit;
    record.ImageID = kImagePageHit;
    record.PgBegin = hit.Page;
    record.Keywords = keywords;
    record.Loaded = true;
    // The caption reads as "page N" for the hit's page.
    return makeNode(appendRecord(resultTab->NodeList, std::move(record)),
                    QStringLiteral("第") + QString::number(hit.Page) + QStringLiteral("页"),
                    kImagePageHit, resultTab->images());
}

void addPageHits(TTreeTab *resultTab, QTreeWidgetItem *book, const QList<ContentHit> &hits,
                 qsizetype first, qsizetype last, const QString &keywords)
{
    QList<QTreeWidgetItem *> pages;
    // The rows form the half-open range [first, last) of hits.
    pages.reserve(last - first);
    for (qsizetype row = first; row < last; ++row)
        pages.append(makePageHit(resultTab, hits.at(row), keywords));
    book->addChildren(pages);
}

// The new tree goes in whole, expanded one level, and the result tab comes
// to the front.
void showResultTree(QTabWidget *pageLeft, TTreeTab *resultTab, QTreeWidgetItem *root)
{
    resultTab->TreeView->addTopLevelItem(root);
    root->setExpanded(true);
    // With no page control, the tree is still filled, but no page is brought forward.
    if (pageLeft)
        pageLeft->setCurrentWidget(resultTab);
}

} // namespace

TTreeTab *BuildTreeTabs(QTabWidget *pageLeft, const TImageList *images,
                        TOpenBookCallback onOpenBook)
{
    // Removing from the last page down keeps the indexes of pages not yet visited unchanged;
    // removeTab leaves the widget alive, so it is deleted here.
    for (int index = pageLeft->count() - 1; index >= 0; --index) {
        QWidget *page = pageLeft->widget(index);
        pageLeft->removeTab(index);
        delete page;
    }
    TTreeProvider &trees = *treeCatalogue().TreeProvider;
    // Parent 0 selects each tree's top level.
    for (const TreeRow &tree : readTrees(trees))
        addTreeTab(pageLeft, tree.Name, images, onOpenBook, readTreeNodes(trees, tree.ID, 0));
    // The result tab is the last page and starts empty; the first catalogue tree is the page
    // shown.
    TTreeTab *resultTab = addTreeTab(pageLeft, kResultTabCaption, images, onOpenBook, {});
    pageLeft->setCurrentIndex(0);
    return resultTab;
}

void LoadChildNodes(QTreeWidget *treeView, QTreeWidgetItem *parentNode,
                    std::vector<std::unique_ptr<TTreeNodeData>> &nodeList, bool withPlaceholders,
                    qint32 parentID, qint32 treeID)
{
    addTreeNodes(treeView, parentNode, nodeList,
                 readTreeNodes(*treeCatalogue().TreeProvider, treeID, parentID), withPlaceholders);
}

void addTreeNodes(QTreeWidget *treeView, QTreeWidgetItem *parentNode,
                  std::vector<std::unique_ptr<TTreeNodeData>> &nodeList,
                  const QList<TTreeNodeData> &nodes, bool withPlaceholders)
{
    const TImageList *images = treeImages(treeView);
    QList<QTreeWidgetItem *> items;
    items.reserve(nodes.size());
    for (const TTreeNodeData &node : nodes) {
        // Each record is copied from `nodes` and marked unloaded, so the first expansion reads the
        // level below.
        TTreeNodeData *record = appendRecord(nodeList, node);
        record->Loaded = false;
        record->Lazy = withPlaceholders;
        QTreeWidgetItem *item = makeNode(record, record->Name, record->ImageID, images);
        if (withPlaceholders)
            item->addChild(new QTreeWidgetItem);
        items.append(item);
    }
    // With no parent, the nodes become the view's top level.
    if (parentNode)
        parentNode->addChildren(items);
    else
        treeView->addTopLevelItems(items);
}

void ShowFullTextResults(QTabWidget *pageLeft, TTreeTab *resultTab, const FullTextSearch &search)
{
    const FullTextResults results =
        readFullTextResults(*treeCatalogue().TreeProvider, search.condition);
    ShowFullTextResults(pageLeft, resultTab, search, results);
}

void ShowCatalogueResults(QTabWidget *pageLeft, TTreeTab *resultTab, const CatalogueSearch &search)
{
    const CatalogueResults results =
        readCatalogueResults(*treeCatalogue().TreeProvider, search.condition);
    ShowCatalogueResults(pageLeft, resultTab, search, results);
}

// A standard node starts wherever the BookID changes from one hit to the
// next, so a standard's hits share one node only when they come together.
void ShowFullTextResults(QTabWidget *pageLeft, TTreeTab *resultTab, const FullTextSearch &search,
                         const FullTextResults &results)
{
    if (!resultTab)
        return;
    resultTab->ClearNodes();
    QTreeWidgetItem *root = makeResultRoot(resultTab, search.caption, results.books);
    const QList<ContentHit> &hits = results.hits;
    // Above kPageHitsMadeAtOnce hits, the page-hit nodes are made only when their standard is
    // first expanded.
    const bool atOnce = hits.size() <= kPageHitsMadeAtOnce;
    // For BookIDs 5, 5, 7, 5 the groups are [0,2), [2,3) and [3,4), giving three standard nodes,
    // two of them for standard 5.
    for (qsizetype first = 0, last = 0; first < hits.size(); first = last) {
        last = first + 1;
        while (last < hits.size() && hits.at(last).BookID == hits.at(first).BookID)
            ++last;
        QTreeWidgetItem *book =
            makeResultBook(resultTab, hits.at(first).BookID, hits.at(first).Name);
        root->addChild(book);
        if (atOnce)
            addPageHits(resultTab, book, hits, first, last, search.keywords);
        else
            resultTab->DeferChildren(book, [=](QTreeWidgetItem *node) {
                addPageHits(resultTab, node, hits, first, last, search.keywords);
            });
    }
    showResultTree(pageLeft, resultTab, root);
}

void ShowCatalogueResults(QTabWidget *pageLeft, TTreeTab *resultTab, const CatalogueSearch &search,
                          const CatalogueResults &results)
{
    if (!resultTab)
        return;
    // Clearing frees the previous result records before any new ones are appended.
    resultTab->ClearNodes();
    QTreeWidgetItem *root = makeResultRoot(resultTab, search.caption, results.count);
    QList<QTreeWidgetItem *> books;
    books.reserve(results.books.size());
    for (const BookHit &hit : results.books)
        books.append(makeResultBook(resultTab, hit.ID, hit.Name));
    root->addChildren(books);
    showResultTree(pageLeft, resultTab, root);
}

QString resultRootCaption(const QString &caption, qint32 count)
{
    // The caption shows the search caption in brackets, followed by the text "search results:
    // found N standards in total".
    return QStringLiteral("[") + caption + QStringLiteral("]检索结果：共找到") +
           QString::number(count) + QStringLiteral("本规范");
}
