/*
 * Builds the left panel's tabs and the result trees of the two kinds of search. buildTreeTabs
 * rebuilds every tab from the tree catalogue. The show functions make a NodeSet of nodes and
 * records outside any view and hand it to the result tab through showResultTree, which swaps it in
 * and frees the previous tree. Full-text results group consecutive hits of one standard under one
 * node, making the page hits at once for small results and deferring each standard's otherwise.
 */
#include "tree/TreeBuilder.h"

#include "catalogue/Catalogue.h"
#include "catalogue/TreeProvider.h"
#include "tree/ImageList.h"
#include "tree/TreeCatalogue.h"

#include <QTabWidget>
#include <QTreeWidget>

namespace
{

TreeTab *addTreeTab(QTabWidget *pageLeft, const QString &caption, const ImageList *images,
                    const OpenBookCallback &onOpenBook, const QList<TreeNodeRecord> &firstLevel)
{
    auto *tab = new TreeTab(pageLeft, caption, images);
    // The first level gets placeholders, so each node shows an expand button until its first
    // expansion reads the level below.
    addTreeNodes(tab->treeView(), nullptr, tab->nodeList(), firstLevel, true);
    // Attaching makes this tab current; buildTreeTabs sets the first page current again once all
    // tabs are added.
    tab->attachTo(pageLeft);
    tab->setOnOpenBook(onOpenBook);
    return tab;
}

// The root of a result tree; its records never read the catalogue when
// expanded.
QTreeWidgetItem *makeResultRoot(NodeSet &tree, const QString &caption, qint32 count,
                                const ImageList *images)
{
    TreeNodeData record;
    record.TreeNodeTypeID = NodeType::Folder;
    record.ImageID = kImageFolderClosed;
    record.Loaded = true;
    return makeTreeNode(appendNodeRecord(tree.records, std::move(record)),
                        resultRootCaption(caption, count), kImageFolderOpen, images);
}

// A result entry names the standard as a reader looks for it: number first.
QString resultBookCaption(const QString &number, const QString &name)
{
    // For example number "A1" and name "N" give "A1 N"; an empty number leaves the name alone.
    return number.isEmpty() ? name : number + QLatin1Char(' ') + name;
}

QTreeWidgetItem *makeResultBook(NodeSet &tree, qint32 bookID, const QString &number,
                                const QString &name, const ImageList *images,
                                qsizetype pageHits = 0)
{
    TreeNodeData record;
    record.BookID = bookID;
    record.Name = name;
    record.TreeNodeTypeID = NodeType::Book;
    record.PgBegin = 1;
    record.ImageID = kImageResultBook;
    record.Loaded = true;
    QString caption = resultBookCaption(number, name);
    if (pageHits > 0)
        caption += QStringLiteral(" (%1页)").arg(pageHits);
    return makeTreeNode(appendNodeRecord(tree.records, std::move(record)), caption,
                        kImageResultBook, images);
}

using Records = std::vector<std::unique_ptr<TreeNodeData>>;

QTreeWidgetItem *makePageHit(Records &records, const ContentHit &hit, const QString &keywords,
                             const ImageList *images)
{
    TreeNodeData record;
    record.BookID = hit.BookID;
    record.TreeNodeTypeID = NodeType::PageHit;
    record.ImageID = kImagePageHit;
    record.PgBegin = hit.Page;
    record.Keywords = keywords;
    record.Loaded = true;
    return makeTreeNode(appendNodeRecord(records, std::move(record)),
                        QStringLiteral("第") + QString::number(hit.Page) + QStringLiteral("页"),
                        kImagePageHit, images);
}

// The page hits of one standard: hits first to last.
void addPageHits(QTreeWidgetItem *book, Records &records, const QList<ContentHit> &hits,
                 qsizetype first, qsizetype last, const QString &keywords, const ImageList *images)
{
    QList<QTreeWidgetItem *> pages;
    // first..last is a half-open range of rows in hits, so last - first children are made and
    // added in one call.
    pages.reserve(last - first);
    for (qsizetype row = first; row < last; ++row)
        pages.append(makePageHit(records, hits.at(row), keywords, images));
    book->addChildren(pages);
}

// A standard node starts wherever the BookID changes from one hit to the
// next, so a standard's hits share one node only when they come together.
NodeSet makeFullTextResultTree(const FullTextSearch &search, const FullTextResults &results,
                               const ImageList *images)
{
    const QList<ContentHit> &hits = results.hits;
    // With kPageHitsMadeAtOnce at 5000, 5000 hits are all made now and 5001 are all deferred; the
    // choice covers the whole result, not one standard.
    const bool atOnce = hits.size() <= kPageHitsMadeAtOnce;
    NodeSet tree;
    // Made at once, each hit adds one page record; the extra one is for the root.
    tree.records.reserve(size_t(atOnce ? hits.size() : 0) + 1);
    QTreeWidgetItem *root = makeResultRoot(tree, search.caption, results.books, images);
    tree.items.append(root);
    // Each pass takes the run of consecutive hits sharing hits[first]'s BookID: BookIDs 7, 7, 9, 7
    // make nodes for 7 with two pages, 9 with one, and 7 again with one.
    for (qsizetype first = 0, last = 0; first < hits.size(); first = last) {
        last = first + 1;
        while (last < hits.size() && hits.at(last).BookID == hits.at(first).BookID)
            ++last;
        const qint32 bookID = hits.at(first).BookID;
        QTreeWidgetItem *book = makeResultBook(tree, bookID, results.numbers.value(bookID),
                                               hits.at(first).Name, images, last - first);
        root->addChild(book);
        if (atOnce) {
            addPageHits(book, tree.records, hits, first, last, search.keywords, images);
            continue;
        }
        // The indicator shows an expand button before any child exists.
        book->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        // The closure keeps its own copy of the hit list and its row range, so it can make that
        // standard's pages after results is gone; TreeTab::makeDeferredChildren runs it with the
        // tab's record list and images.
        tree.deferred.emplace_back(
            book, [hits, first, last, keywords = search.keywords](
                      QTreeWidgetItem *node, Records &records, const ImageList *tabImages) {
                addPageHits(node, records, hits, first, last, keywords, tabImages);
            });
    }
    return tree;
}

NodeSet makeCatalogueResultTree(const CatalogueSearch &search, const CatalogueResults &results,
                                const ImageList *images)
{
    NodeSet tree;
    QTreeWidgetItem *root = makeResultRoot(tree, search.caption, results.count, images);
    tree.items.append(root);
    QList<QTreeWidgetItem *> books;
    books.reserve(results.books.size());
    for (const BookHit &hit : results.books)
        books.append(makeResultBook(tree, hit.ID, results.numbers.value(hit.ID), hit.Name, images));
    root->addChildren(books);
    return tree;
}

// The new tree goes in whole, expanded one level, and the result tab comes
// to the front. The old tree goes here, on the GUI thread like every node:
// even after a search with very many hits it holds only the standards'
// nodes and the page hits the user opened.
void showResultTree(QTabWidget *pageLeft, TreeTab *resultTab, NodeSet tree)
{
    // replaceNodes returns the tab's previous nodes and records; holding them in old frees them
    // when this function returns, after the new tree is in place.
    const NodeSet old = resultTab->replaceNodes(std::move(tree));
    if (QTreeWidgetItem *root = resultTab->treeView()->topLevelItem(0))
        root->setExpanded(true);
    if (pageLeft)
        pageLeft->setCurrentWidget(resultTab);
}

} // namespace

TreeTab *buildTreeTabs(QTabWidget *pageLeft, const ImageList *images, OpenBookCallback onOpenBook)
{
    // removeTab does not delete the page, so each is deleted here; going from the last index keeps
    // the remaining indexes valid.
    for (int index = pageLeft->count() - 1; index >= 0; --index) {
        QWidget *page = pageLeft->widget(index);
        pageLeft->removeTab(index);
        delete page;
    }
    TreeProvider &trees = *treeCatalogue().treeProvider();
    for (const TreeRecord &tree : trees.trees())
        addTreeTab(pageLeft, tree.Name, images, onOpenBook, trees.treeNodes(tree.ID, 0));
    // The result tab starts empty and is always the last page.
    TreeTab *resultTab = addTreeTab(pageLeft, kResultTabCaption, images, onOpenBook, {});
    pageLeft->setCurrentIndex(0);
    return resultTab;
}

void loadChildNodes(QTreeWidget *treeView, QTreeWidgetItem *parentNode,
                    std::vector<std::unique_ptr<TreeNodeData>> &nodeList, bool withPlaceholders,
                    qint32 parentID, qint32 treeID)
{
    // The records read for parentID in treeID go straight to addTreeNodes; an exception from the
    // read propagates to the caller before any node is added.
    addTreeNodes(treeView, parentNode, nodeList,
                 treeCatalogue().treeProvider()->treeNodes(treeID, parentID), withPlaceholders);
}

void showFullTextResults(QTabWidget *pageLeft, TreeTab *resultTab, const FullTextSearch &search)
{
    const FullTextResults results =
        readFullTextResults(*treeCatalogue().treeProvider(), search.condition);
    showFullTextResults(pageLeft, resultTab, search, results);
}

void showCatalogueResults(QTabWidget *pageLeft, TreeTab *resultTab, const CatalogueSearch &search)
{
    const CatalogueResults results =
        readCatalogueResults(*treeCatalogue().treeProvider(), search.condition);
    showCatalogueResults(pageLeft, resultTab, search, results);
}

void showFullTextResults(QTabWidget *pageLeft, TreeTab *resultTab, const FullTextSearch &search,
                         const FullTextResults &results)
{
    // A null result tab makes this do nothing.
    if (resultTab)
        showResultTree(pageLeft, resultTab,
                       makeFullTextResultTree(search, results, resultTab->images()));
}

void showCatalogueResults(QTabWidget *pageLeft, TreeTab *resultTab, const CatalogueSearch &search,
                          const CatalogueResults &results)
{
    if (resultTab)
        showResultTree(pageLeft, resultTab,
                       makeCatalogueResultTree(search, results, resultTab->images()));
}

QString resultRootCaption(const QString &caption, qint32 count)
{
    // Caption "X" with count 3 gives "[X]检索结果：共找到3本规范".
    return QStringLiteral("[") + caption + QStringLiteral("]检索结果：共找到") +
           QString::number(count) + QStringLiteral("本规范");
}
