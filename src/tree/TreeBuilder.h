// Fills the left page control: one tab per catalogue tree with its first
// level, the result tab, and the result trees of the two searches.
#pragma once

#include "catalogue/SearchConditions.h"
#include "catalogue/SearchResults.h"
#include "tree/TreeTab.h"

#include <QList>
#include <memory>
#include <vector>

class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class ImageList;

// The most page hits a result tree is made with at once (about 20 ms).
inline constexpr qsizetype kPageHitsMadeAtOnce = 5000;

// The caption of the tab that shows search results.
inline const QString kResultTabCaption = QStringLiteral("检索结果");

// Replaces every page of pageLeft by one tab per catalogue tree, each with
// its first level loaded, and the result tab last, which it returns; the
// first page is then the active one. Query failures throw DatabaseError.
TreeTab *buildTreeTabs(QTabWidget *pageLeft, const ImageList *images, OpenBookCallback onOpenBook);

// Adds the nodes of one parent in one tree under parentNode (at the top
// level when it is null); each record goes to nodeList. With placeholders,
// every node gets an empty child that its first expansion replaces.
void loadChildNodes(QTreeWidget *treeView, QTreeWidgetItem *parentNode,
                    std::vector<std::unique_ptr<TreeNodeData>> &nodeList, bool withPlaceholders,
                    qint32 parentID, qint32 treeID);

// Run the search on the catalogue connection of the GUI thread and rebuild
// the result tab (then the active page of pageLeft). A query failure throws
// DatabaseError and leaves the result tab as it was. A long search belongs on
// CatalogueSearchRunner, whose results go to the overloads below.
void showFullTextResults(QTabWidget *pageLeft, TreeTab *resultTab, const FullTextSearch &search);
void showCatalogueResults(QTabWidget *pageLeft, TreeTab *resultTab, const CatalogueSearch &search);

// Rebuild the result tab from results already read (CatalogueSearchRunner
// reads them off the GUI thread; the nodes are made here, on it): a root captioned
// "[caption]检索结果：共找到N本规范" with the standards under it (and, for the
// full text, each standard's page hits under it). Of more page hits than
// kPageHitsMadeAtOnce, each standard's are made when it is first expanded,
// so that a search with very many hits does not hold up the window.
void showFullTextResults(QTabWidget *pageLeft, TreeTab *resultTab, const FullTextSearch &search,
                         const FullTextResults &results);
void showCatalogueResults(QTabWidget *pageLeft, TreeTab *resultTab, const CatalogueSearch &search,
                          const CatalogueResults &results);

// The caption of a result tree's root.
QString resultRootCaption(const QString &caption, qint32 count);
