// The tree builder: the tabs of the catalogue trees and the result trees of
// both searches.
#include "TreeFixtures.h"

#include "catalogue/Database.h"
#include "catalogue/SampleCatalogue.h"
#include "platform/ShownText.h"
#include "support/WaitFor.h"
#include "tree/TreeBuilder.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>
#include <QTreeWidgetItemIterator>

namespace
{

// Collects the tab texts in tab order, so that a whole tab bar can be compared with one
// QStringList.
QStringList tabCaptions(const QTabWidget &pages)
{
    QStringList captions;
    for (int index = 0; index < pages.count(); ++index)
        captions.append(pages.tabText(index));
    return captions;
}

// Builds a full-text search from words that must all appear, with no further conditions; value()
// unwraps the built search directly, so a rejected word would stop the test at this call.
FullTextSearch fullText(const char *allWords)
{
    return buildFullTextSearch(QString::fromUtf8(allWords), {}).value();
}

// Builds a catalogue search with a single condition on field 0; in these tests it matches
// standards by name, so 规范 finds three standards and 抗震 finds one.
CatalogueSearch byName(const char *value)
{
    return buildCatalogueSearch({FieldRow{0, QString::fromUtf8(value)}}).value();
}

class Builder : public TreeTest
{
};

// ---------------------------------------------------------------- tree tabs

TEST_F(Builder, OneTabPerTreeInCatalogueOrderThenTheResultTab)
{
    // Adds a stale page before building. The caption list checked below shows that buildTabs
    // removes it and leaves only the tree tabs and the result tab.
    pageLeft.addTab(new QLabel(QStringLiteral("旧页")), QStringLiteral("旧页"));
    // The counter starts here, so the two node reads it sees come from buildTabs alone.
    QueryCounter queries(connection());
    TreeTab *resultTab = buildTabs();

    // The tree tabs follow catalogue order, and the result tab comes after them.
    EXPECT_EQ(tabCaptions(pageLeft), QStringList({"按专业分类", "按类别分类", "检索结果"}));
    EXPECT_EQ(pageLeft.widget(2), resultTab);
    EXPECT_EQ(pageLeft.currentIndex(), 0);
    EXPECT_EQ(resultTab->treeView()->topLevelItemCount(), 0);
    EXPECT_EQ(queries.nodeQueries(), 2) << "one read of the first level per tree";
    // The second tree's only top folder has a blank child: a placeholder that stands for a level
    // not yet read.
    EXPECT_EQ(outline(tabCaptioned(QStringLiteral("按类别分类"))->treeView()),
              QStringList({"结构类", "  "}));
    // buildTabs gives every tab, including the result tab, a callable open-book callback.
    for (int index = 0; index < pageLeft.count(); ++index)
        EXPECT_TRUE(
            static_cast<bool>(qobject_cast<TreeTab *>(pageLeft.widget(index))->onOpenBook()));
}

class WithoutTrees : public TreeTest
{
protected:
    // Fills the catalogue with no trees, so buildTabs has only the result tab to add.
    WithoutTrees() : TreeTest(fillCatalogueWithoutTrees) {}
};

TEST_F(WithoutTrees, OnlyTheResultTabWhichIsActive)
{
    TreeTab *resultTab = buildTabs();
    EXPECT_EQ(tabCaptions(pageLeft), QStringList({"检索结果"}));
    // With no tree tabs, the result tab is made current instead of index 0.
    EXPECT_EQ(pageLeft.currentWidget(), resultTab);
}

// ------------------------------------------------------- result tree shapes

struct ShapeCase {
    // Used as the suffix of the test's name.
    const char *name;
    // Hits in the order the search returned them; grouping depends on this order.
    QList<ContentHit> hits;
    // The expected tree text, indented two spaces per level.
    QStringList outline;
};

class FullTextShape : public Builder, public ::testing::WithParamInterface<ShapeCase>
{
};

// Standards group by runs of equal BookID, in the order of the hits.
TEST_P(FullTextShape, StandardsGroupTheirRunsOfPageHits)
{
    TreeTab *resultTab = buildTabs();
    // The second member is the standard count shown in the root caption. The third member maps
    // book IDs to standard numbers; it is empty here, so the book rows show only names.
    const FullTextResults results{GetParam().hits, 2, {}};
    showFullTextResults(&pageLeft, resultTab, fullText("混凝土"), results);
    EXPECT_EQ(outline(resultTab->treeView()), GetParam().outline);
    EXPECT_EQ(pageLeft.currentWidget(), resultTab);
    // The root is shown expanded, so the hits are visible at once.
    EXPECT_TRUE(resultTab->treeView()->topLevelItem(0)->isExpanded());
}

// FiveSevenFive shows that grouping follows consecutive runs, not books: book 5 gets two rows
// because book 7's hit lies between its pages. The caption still says 2, because it comes from
// results.books and not from the number of rows.
INSTANTIATE_TEST_SUITE_P(
    Hits, FullTextShape,
    ::testing::Values(ShapeCase{"FiveFiveSeven",
                                {{5, "甲", 1}, {5, "甲", 2}, {7, "乙", 1}},
                                {"[混凝土]检索结果：共找到2本规范", "  甲 (2页)", "    第1页",
                                 "    第2页", "  乙 (1页)", "    第1页"}},
                      ShapeCase{"FiveSevenFive",
                                {{5, "甲", 1}, {7, "乙", 4}, {5, "甲", 12}},
                                {"[混凝土]检索结果：共找到2本规范", "  甲 (1页)", "    第1页",
                                 "  乙 (1页)", "    第4页", "  甲 (1页)", "    第12页"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Builder, ResultRecordsCarryWhatOpeningThemNeeds)
{
    TreeTab *resultTab = buildTabs();
    // Two words produce the caption 混凝土 AND 强度, and the page record's Keywords joins them with a
    // space after each.
    const FullTextSearch search = buildFullTextSearch(QStringLiteral("混凝土 强度"), {}).value();
    // Book 5 carries the number GB 5-2020, which is placed before the name in its row.
    showFullTextResults(&pageLeft, resultTab, search,
                        FullTextResults{{{5, "甲", 12}}, 1, {{5, QStringLiteral("GB 5-2020")}}});

    QTreeWidgetItem *root = resultTab->treeView()->topLevelItem(0);
    QTreeWidgetItem *book = root->child(0);
    QTreeWidgetItem *page = book->child(0);
    const TreeNodeData *rootData = nodeData(root);
    const TreeNodeData *bookData = nodeData(book);
    const TreeNodeData *pageData = nodeData(page);
    ASSERT_TRUE(rootData && bookData && pageData);

    EXPECT_EQ(root->text(0), QStringLiteral("[混凝土 AND 强度]检索结果：共找到1本规范"));
    EXPECT_EQ(rootData->TreeNodeTypeID, NodeType::Folder);
    // ImageID 0 marks a plain folder. The root is shown expanded, so its displayed image is the
    // open folder, 1.
    EXPECT_EQ(rootData->ImageID, 0);
    EXPECT_TRUE(rootData->Name.isEmpty());
    EXPECT_EQ(nodeImage(root), 1);

    EXPECT_EQ(book->text(0), QStringLiteral("GB 5-2020 甲 (1页)")); // the number first
    EXPECT_EQ(bookData->TreeNodeTypeID, NodeType::Book);
    EXPECT_EQ(bookData->BookID, 5);
    EXPECT_EQ(bookData->Name, QStringLiteral("甲"));
    // A book row opens at page 1, whichever pages its hits are on.
    EXPECT_EQ(bookData->PgBegin, 1);
    EXPECT_EQ(bookData->ImageID, 2);
    EXPECT_EQ(nodeImage(book), 2);

    EXPECT_EQ(page->text(0), QStringLiteral("第12页"));
    EXPECT_EQ(pageData->TreeNodeTypeID, NodeType::PageHit);
    EXPECT_EQ(pageData->BookID, 5);
    EXPECT_EQ(pageData->PgBegin, 12);
    EXPECT_EQ(pageData->ImageID, 3);
    // The trailing space comes from joining each word followed by a space.
    EXPECT_EQ(pageData->Keywords, QStringLiteral("混凝土 强度 "));
    EXPECT_TRUE(pageData->Name.isEmpty());
    EXPECT_EQ(nodeImage(page), 3);

    // Result records are built already Loaded, so expanding them reads nothing. ID and TreeID stay
    // 0 because they belong to no stored tree.
    for (const TreeNodeData *data : {rootData, bookData, pageData}) {
        EXPECT_TRUE(data->Loaded);
        EXPECT_EQ(data->ID, 0);
        EXPECT_EQ(data->TreeID, 0);
    }
    // There is one record per row: root, book and page.
    EXPECT_EQ(resultTab->nodeList().size(), 3u);
}

TEST_F(Builder, NoHitsLeaveTheRootAloneWithCountZero)
{
    TreeTab *resultTab = buildTabs();
    // With no results passed in, the call runs the search on the catalogue itself; no stored text
    // holds these words.
    showFullTextResults(&pageLeft, resultTab, fullText("不存在的词"));
    EXPECT_EQ(outline(resultTab->treeView()), QStringList({"[不存在的词]检索结果：共找到0本规范"}));
    EXPECT_TRUE(resultTab->treeView()->topLevelItem(0)->isExpanded());
    // Even an empty expanded root shows the open-folder image.
    EXPECT_EQ(nodeImage(resultTab->treeView()->topLevelItem(0)), 1);
}

// Very many page hits: each standard's page hits are made when it is first
// expanded (or activated), the same nodes in the same order.
TEST_F(Builder, PageHitsOfALargeResultAreMadeWhenTheirStandardOpens)
{
    // Half of kPageHitsMadeAtOnce twice, plus 3, is more than the limit even when the limit is
    // odd. The result therefore exceeds it, and the hits form three runs: book 5, book 7, book 5.
    TreeTab *resultTab = buildTabs();
    FullTextResults results{{}, 2, {}};
    const auto addHits = [&results](qint32 book, const char *name, int pages) {
        for (int page = 1; page <= pages; ++page)
            results.hits.append({book, QString::fromUtf8(name), page});
    };
    addHits(5, "甲", kPageHitsMadeAtOnce / 2);
    addHits(7, "乙", kPageHitsMadeAtOnce / 2);
    addHits(5, "甲", 3);
    showFullTextResults(&pageLeft, resultTab, fullText("混凝土"), results);

    QTreeWidgetItem *root = resultTab->treeView()->topLevelItem(0);
    // The deferred book rows have no children yet, but they still report children and show an
    // expand indicator so they can be opened.
    ASSERT_EQ(root->childCount(), 3);
    EXPECT_EQ(resultTab->nodeList().size(), 4u) << "the root and three standards";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(root->child(i)->childCount(), 0);
        EXPECT_TRUE(resultTab->hasChildren(root->child(i)));
        EXPECT_EQ(root->child(i)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    }

    // The counter starts here: making deferred page rows must read nothing, and only the
    // activation below reads one record.
    QueryCounter queries(connection());
    QTreeWidgetItem *last = root->child(2);
    last->setExpanded(true);
    // Expanding the third run for the first time makes its rows with the same text and records a
    // small result gets at once.
    EXPECT_EQ(outline(last), QStringList({"甲 (3页)", "  第1页", "  第2页", "  第3页"}));
    EXPECT_EQ(nodeData(last->child(2))->PgBegin, 3);
    EXPECT_EQ(nodeData(last->child(2))->Keywords, QStringLiteral("混凝土 "));
    // The four records of root and books gain the three page records.
    EXPECT_EQ(resultTab->nodeList().size(), 4u + 3u);
    // Collapsing and expanding again must not add the rows a second time.
    last->setExpanded(false);
    last->setExpanded(true);
    EXPECT_EQ(last->childCount(), 3) << "made once";

    // Activation opens the standard and expands it, making its page hits.
    resultTab->treeView()->setCurrentItem(root->child(1));
    // Activating the book row both opens the standard and expands it, which makes the rows of that
    // run.
    resultTab->openSelected();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].bookID, 7);
    EXPECT_TRUE(root->child(1)->isExpanded());
    EXPECT_EQ(root->child(1)->childCount(), kPageHitsMadeAtOnce / 2);
    EXPECT_EQ(root->child(1)->child(0)->text(0), QStringLiteral("第1页"));
    EXPECT_FALSE(resultTab->hasChildren(root->child(1)->child(0)));
    // The single read is the opened standard's own record; making its page rows reads nothing.
    EXPECT_EQ(queries.all(), 1) << "only the record of the standard opened";

    // A new search forgets what was still to be made.
    showFullTextResults(&pageLeft, resultTab, fullText("混凝土"),
                        FullTextResults{{{9, "丙", 4}}, 1, {}});
    // The previous result's rows still waiting to be made are dropped; the new small result is
    // built whole at once.
    EXPECT_EQ(outline(resultTab->treeView()),
              QStringList({"[混凝土]检索结果：共找到1本规范", "  丙 (1页)", "    第4页"}));
}

// A standard replaced by another of the catalogue (GB 8 by GB 50010-2010),
// and a page whose stored text breaks a word at a line end.
void fillWithReplacedStandard(sqlite3 *db)
{
    // Book 5's AltNum lists GB 8 among the standards it replaces. Book 8's page 2 splits 抗震 and 设防
    // across a line break, yet a search for 抗震设防 must still find it.
    fillTreeCatalogue(db);
    execSql(db,
            "update books set AltNum='GB 7, GB 8' where ID=5;"
            "insert into BookContent values(8,2,'第一行的文字说明了混凝土强度等级的抗震\n设防要求，"
            "应符合本规范第4.1.3条的规定。');");
}

class ReplacedBuilder : public TreeTest
{
protected:
    ReplacedBuilder() : TreeTest(fillWithReplacedStandard) {}
};

TEST_F(ReplacedBuilder, HitsShowTheirPageCountsContextsAndReplacedStandards)
{
    TreeTab *resultTab = buildTabs();
    // Book 8 is found only through the page whose text breaks the searched word across lines.
    showFullTextResults(&pageLeft, resultTab, fullText("抗震设防"));
    QTreeWidgetItem *root = resultTab->treeView()->topLevelItem(0);
    EXPECT_EQ(
        outline(resultTab->treeView()),
        QStringList({"[抗震设防]检索结果：共找到2本规范", "  GB 50011-2010 建筑抗震设计规范 (1页)",
                     "    第1页", "  GB 8 目录外的规范 (1页)", "    第2页"}));

    // The replaced standard is greyed and says by what; the other is not.
    QTreeWidgetItem *replaced = root->child(1);
    // The tooltip names the replacing standard by title and number, passed through plainToolTip.
    EXPECT_EQ(replaced->toolTip(0),
              plainToolTip(QStringLiteral("已被《混凝土结构设计规范》GB 50010-2010 替代")));
    EXPECT_EQ(replaced->foreground(0).color(), QColor(Qt::gray));
    EXPECT_TRUE(root->child(0)->toolTip(0).isEmpty());

    // The words around each first hit arrive from a worker.
    QTreeWidgetItem *page = replaced->child(0);
    // The context text comes from a background worker, so the test waits for the tooltip rather
    // than reading it at once.
    ASSERT_TRUE(waitFor([page] { return !page->toolTip(0).isEmpty(); }));
    EXPECT_EQ(
        page->toolTip(0),
        QStringLiteral(
            "第一行的文字说明了混凝土强度等级的抗震\n设防要求，应符合本规范第4.1.3条的规定。"));
    EXPECT_EQ(page->data(0, Qt::AccessibleDescriptionRole).toString(), page->toolTip(0));
    // The row text appends the context after an ideographic space, with the line break turned into
    // a space so the row stays on one line; the tooltip keeps the break.
    EXPECT_EQ(page->text(0), QStringLiteral("第2页　第一行的文字说明了混凝土强度等级的抗震 "
                                            "设防要求，应符合本规范第4.1.3条的规定。"));
    ASSERT_TRUE(waitFor([root] { return !root->child(0)->child(0)->toolTip(0).isEmpty(); }));
    // The other standard's first hit gets its own context in the same way.
    EXPECT_EQ(root->child(0)->child(0)->toolTip(0), QStringLiteral("抗震设防与混凝土"));
}

TEST_F(ReplacedBuilder, CatalogueTreesMarkTheReplacedStandard)
{
    buildTabs();
    QStringList marked;
    // The condition tab + 1 < count skips the last tab, which is the result tab; only the
    // catalogue trees are scanned.
    for (int tab = 0; tab + 1 < pageLeft.count(); ++tab) {
        QTreeWidget *tree = qobject_cast<TreeTab *>(pageLeft.widget(tab))->treeView();
        tree->expandAll();
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if (!(*it)->toolTip(0).isEmpty())
                marked.append((*it)->text(0));
    }
    // Only the row that points at the replaced standard carries a tooltip.
    EXPECT_EQ(marked, QStringList({"目录外的路径"}));
}

// The replacement named in AltNum takes effect only in the future: the
// older standard is still in force, so it is not greyed, and says when it
// will be replaced.
void fillWithComingReplacement(sqlite3 *db)
{
    fillWithReplacedStandard(db);
    // A StartDate in the future makes book 5's replacement of GB 8 pending, not done.
    execSql(db, "update books set StartDate='2999-01-01' where ID=5;");
}

class ComingReplacementBuilder : public TreeTest
{
protected:
    ComingReplacementBuilder() : TreeTest(fillWithComingReplacement) {}
};

TEST_F(ComingReplacementBuilder, AStandardWhoseReplacementHasNotStartedIsNotGreyed)
{
    TreeTab *resultTab = buildTabs();
    showFullTextResults(&pageLeft, resultTab, fullText("抗震设防"));
    QTreeWidgetItem *pending = resultTab->treeView()->topLevelItem(0)->child(1);
    // The date is written out in words, and the tooltip says when the replacement will happen.
    EXPECT_EQ(pending->toolTip(0),
              plainToolTip(
                  QStringLiteral("将于 2999年1月1日 被《混凝土结构设计规范》GB 50010-2010 替代")));
    // The standard is still in force, so it is not greyed.
    EXPECT_NE(pending->foreground(0).color(), QColor(Qt::gray));
}

// The replacing standard itself takes effect only in the future: not in
// force yet, its nodes in every tree are greyed as a replaced one's are,
// and say why; the one it will replace says when, in force.
TEST_F(ComingReplacementBuilder, AStandardNotYetInForceIsGreyedWithItsReason)
{
    buildTabs();
    QStringList marked;
    for (int tab = 0; tab + 1 < pageLeft.count(); ++tab) {
        QTreeWidget *tree = qobject_cast<TreeTab *>(pageLeft.widget(tab))->treeView();
        tree->expandAll();
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            // Nodes are picked by their accessible description, which holds the reason; each node
            // must show the same reason as its tooltip.
            const QString why = (*it)->data(0, Qt::AccessibleDescriptionRole).toString();
            if (why.isEmpty())
                continue;
            EXPECT_EQ((*it)->toolTip(0), plainToolTip(why));
            const bool grey = (*it)->foreground(0).color() == QColor(Qt::gray);
            // Each node is recorded as caption|灰|reason if grey, or caption||reason if not, so
            // colour and reason are checked in one list.
            marked.append((*it)->text(0) + (grey ? QStringLiteral("|灰|") : QStringLiteral("||")) +
                          why);
        }
    }
    const QString notYet = QStringLiteral("|灰|将于 2999年1月1日 施行，尚未生效");
    // Every node standing for the replacing standard, in each tree and at any depth, is grey with
    // the not-yet-in-force reason. The standard it will replace is in force and not grey.
    EXPECT_EQ(marked, QStringList({QStringLiteral("混凝土结构设计规范") + notYet,
                                   QStringLiteral("带条文的规范") + notYet,
                                   QStringLiteral("条文说明") + notYet,
                                   QStringLiteral("目录外的路径||将于 2999年1月1日 "
                                                  "被《混凝土结构设计规范》GB 50010-2010 替代"),
                                   QStringLiteral("混凝土结构设计规范") + notYet}))
        << marked.join(QLatin1Char('\n')).toStdString();

    // The tree shows the reason under the pointer, as plain text.
    auto *tab = qobject_cast<TreeTab *>(pageLeft.widget(0));
    QTreeWidget *tree = tab->treeView();
    // The view must be sized and shown so the item has a real rectangle to aim the help event at.
    pageLeft.resize(800, 600);
    pageLeft.show();
    QTreeWidgetItem *greyed = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it && !greyed; ++it)
        if ((*it)->foreground(0).color() == QColor(Qt::gray))
            greyed = *it;
    ASSERT_NE(greyed, nullptr);
    tree->scrollToItem(greyed);
    const QPoint at = tree->visualItemRect(greyed).center();
    // A ToolTip help event at the item's centre makes the view show what it would show under the
    // pointer.
    QHelpEvent help(QEvent::ToolTip, at, tree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree->viewport(), &help);
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("将于 2999年1月1日 施行，尚未生效")))
        << QToolTip::text().toStdString();
    // Hiding the tooltip keeps it from lingering into later tests.
    QToolTip::hideText();
}

// --------------------------------------------------- searching the catalogue

TEST_F(Builder, FullTextSearchCountsDistinctStandardsNotNodes)
{
    TreeTab *resultTab = buildTabs();
    // Book 5's hits fall into two runs, pages 1 to 2 and page 12, around book 7's page. The
    // caption still counts 2 distinct standards, not 3 book rows.
    showFullTextResults(&pageLeft, resultTab, fullText("混凝土"));
    EXPECT_EQ(
        outline(resultTab->treeView()),
        QStringList({"[混凝土]检索结果：共找到2本规范", "  GB 50010-2010 混凝土结构设计规范 (2页)",
                     "    第1页", "    第2页", "  GB 50011-2010 建筑抗震设计规范 (1页)",
                     "    第1页", "  GB 50010-2010 混凝土结构设计规范 (1页)", "    第12页"}));
    EXPECT_EQ(pageLeft.currentWidget(), resultTab);
}

TEST_F(Builder, CatalogueSearchListsTheStandards)
{
    TreeTab *resultTab = buildTabs();
    // A catalogue search lists standards only, with no page rows and no page counts.
    showCatalogueResults(&pageLeft, resultTab, byName("规范"));
    EXPECT_EQ(outline(resultTab->treeView()),
              QStringList({"[规范]检索结果：共找到3本规范", "  GB 50010-2010 混凝土结构设计规范",
                           "  GB 50011-2010 建筑抗震设计规范", "  GB 8 目录外的规范"}));
    const TreeNodeData *book = nodeData(resultTab->treeView()->topLevelItem(0)->child(1));
    EXPECT_EQ(book->BookID, 7);
    EXPECT_EQ(book->TreeNodeTypeID, NodeType::Book);
    // A listed standard opens at page 1.
    EXPECT_EQ(book->PgBegin, 1);
    EXPECT_EQ(pageLeft.currentWidget(), resultTab);
}

TEST_F(Builder, ResultNodesOpenTheirStandardAtTheirPage)
{
    TreeTab *resultTab = buildTabs();
    showFullTextResults(&pageLeft, resultTab, fullText("混凝土"));
    QTreeWidgetItem *root = resultTab->treeView()->topLevelItem(0);
    // child(2) is book 5's second run, whose only page is 12.
    resultTab->treeView()->setCurrentItem(root->child(2)->child(0)); // 第12页
    resultTab->openSelected();
    resultTab->treeView()->setCurrentItem(root->child(1)); // 建筑抗震设计规范
    resultTab->openSelected();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].bookID, 5);
    EXPECT_EQ(opened[0].page, 12);
    EXPECT_EQ(opened[1].bookID, 7);
    EXPECT_EQ(opened[1].page, 1);
    // The book row starts collapsed, so activating it expands it.
    EXPECT_TRUE(root->child(1)->isExpanded()) << "activation toggles it open";
}

TEST_F(Builder, ExpandingResultNodesReadsNothing)
{
    TreeTab *resultTab = buildTabs();
    showFullTextResults(&pageLeft, resultTab, fullText("混凝土"));
    // Result rows are created Loaded, so collapsing and expanding any of them must read nothing.
    QueryCounter queries(connection());
    QTreeWidgetItem *root = resultTab->treeView()->topLevelItem(0);
    root->setExpanded(false);
    root->setExpanded(true);
    for (int i = 0; i < root->childCount(); ++i) {
        root->child(i)->setExpanded(true);
        root->child(i)->setExpanded(false);
    }
    EXPECT_EQ(queries.all(), 0);
    EXPECT_EQ(nodeImage(root), 1);
}

TEST_F(Builder, SecondSearchReplacesTheFirst)
{
    TreeTab *resultTab = buildTabs();
    showFullTextResults(&pageLeft, resultTab, fullText("混凝土"));
    showCatalogueResults(&pageLeft, resultTab, byName("抗震"));
    EXPECT_EQ(outline(resultTab->treeView()),
              QStringList({"[抗震]检索结果：共找到1本规范", "  GB 50011-2010 建筑抗震设计规范"}));
    // Only the root and one book are left; the records of the first result no longer count.
    EXPECT_EQ(resultTab->nodeList().size(), 2u) << "the first tree's records are freed";
}

TEST_F(Builder, FailingSearchLeavesThePreviousResults)
{
    TreeTab *resultTab = buildTabs();
    showCatalogueResults(&pageLeft, resultTab, byName("抗震"));
    const QStringList before = outline(resultTab->treeView());
    const CatalogueSearch broken{SqlCondition{QStringLiteral(" and no_such_column=1"), {}},
                                 QStringLiteral("x")};
    // The search fails with a DatabaseError thrown from the call, and the tree is unchanged, so
    // the old rows are still there when the query fails.
    EXPECT_THROW(showCatalogueResults(&pageLeft, resultTab, broken), DatabaseError);
    EXPECT_EQ(outline(resultTab->treeView()), before);
}

TEST_F(Builder, WithoutResultTabNothingIsBuilt)
{
    buildTabs();
    pageLeft.setCurrentIndex(1);
    // With no result tab the call returns without building anything, and it does not even switch
    // the current page.
    showFullTextResults(&pageLeft, nullptr, fullText("混凝土"));
    EXPECT_EQ(pageLeft.currentIndex(), 1);
}

// The sample catalogue of the catalogue tests: trees stored out of key order.
class SampleBuilder : public TreeTest
{
protected:
    SampleBuilder() : TreeTest(fillSampleCatalogue) {}
};

TEST_F(SampleBuilder, TreesAndNodesKeepTheirStorageOrder)
{
    buildTabs();
    // The sample catalogue stores its trees out of key order, and the tabs follow storage order,
    // not key order.
    EXPECT_EQ(tabCaptions(pageLeft), QStringList({"按类别分类", "按专业分类", "检索结果"}));
    TreeTab *tab = tabCaptioned(QStringLiteral("按专业分类"));
    tab->treeView()->topLevelItem(1)->setExpanded(true);
    // Children keep their storage order too; the first folder still shows its placeholder.
    EXPECT_EQ(outline(tab->treeView()),
              QStringList({"空文件夹", "  ", "结构设计", "  混凝土结构设计规范", "  抗震",
                           "    建筑抗震设计规范"}));
}

} // namespace
