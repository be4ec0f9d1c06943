// The tree tab: loading level by level, activation of each kind of node,
// folder images, document paths.
#include "TreeFixtures.h"

#include "catalogue/Database.h"
#include "catalogue/SampleCatalogue.h"
#include "platform/Paths.h"
#include "support/TestSupport.h"
#include "tree/TreeBuilder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <sqlite3.h>

namespace
{

class TreeTabTest : public TreeTest
{
protected:
    // Builds all the tabs and selects the 按专业分类 tree, which is tree 1 in the fixture catalogue. A
    // missing tab ends the test in SetUp.
    void SetUp() override
    {
        buildTabs();
        tab = tabCaptioned(QStringLiteral("按专业分类"));
        ASSERT_NE(tab, nullptr);
    }

    // Finds a node by caption and expands it; the first expansion loads its children. A caption
    // that is not found fails the check and returns null instead of crashing.
    QTreeWidgetItem *expanded(const char *caption)
    {
        QTreeWidgetItem *item = node(tab, QString::fromUtf8(caption));
        EXPECT_NE(item, nullptr) << caption;
        if (item)
            item->setExpanded(true);
        return item;
    }

    // Selects the item and activates it through openSelected, the path that a double-click or
    // Enter also takes.
    void activate(QTreeWidgetItem *item)
    {
        tab->treeView()->setCurrentItem(item);
        tab->openSelected();
    }

    TreeTab *tab = nullptr;
};

// ------------------------------------------------------------------ loading

TEST_F(TreeTabTest, FirstLevelHasPlaceholdersAndNothingBelowIsRead)
{
    // Each top node has one blank placeholder child, so it shows an expand button before any level
    // below it is read.
    EXPECT_EQ(outline(tab->treeView()),
              QStringList({"结构设计", "  ", "空文件夹", "  ", "规范系列", "  "}));
    for (int i = 0; i < tab->treeView()->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *top = tab->treeView()->topLevelItem(i);
        const TreeNodeData *data = nodeData(top);
        ASSERT_NE(data, nullptr);
        EXPECT_TRUE(data->Lazy);
        EXPECT_FALSE(data->Loaded);
        EXPECT_EQ(data->TreeID, 1);
        EXPECT_EQ(nodeData(top->child(0)), nullptr) << "the placeholder has no record";
    }
    // Only the three top nodes have records so far.
    EXPECT_EQ(tab->nodeList().size(), 3u);
}

TEST_F(TreeTabTest, FirstExpansionReadsTheNodeAndEachChildThenNothingMore)
{
    QueryCounter queries(connection());
    // Expanding reads the folder's children and also each child's children, so every child knows
    // at once whether it can be expanded.
    QTreeWidgetItem *folder = expanded("结构设计");
    // One read for the node's children, one for each child's children.
    EXPECT_EQ(queries.nodeQueries(), 1 + 3);
    EXPECT_EQ(outline(folder), QStringList({"结构设计", "  混凝土结构设计规范", "  抗震",
                                            "    建筑抗震设计规范", "  附录"}));
    EXPECT_TRUE(nodeData(folder)->Loaded);

    queries.reset();
    folder->setExpanded(false);
    folder->setExpanded(true);
    EXPECT_EQ(queries.all(), 0) << "a second expansion reads nothing";

    // A deeper node already has its children; its expansion reads the level
    // below them.
    expanded("抗震");
    // Because 抗震's children were read ahead, its expansion reads only the level below them.
    EXPECT_EQ(queries.nodeQueries(), 1);
    queries.reset();
    node(tab, QStringLiteral("抗震"))->setExpanded(false);
    node(tab, QStringLiteral("抗震"))->setExpanded(true);
    EXPECT_EQ(queries.all(), 0);
}

TEST_F(TreeTabTest, TopLevelNodeWithoutChildrenLosesItsExpandButton)
{
    QTreeWidgetItem *empty = node(tab, QStringLiteral("空文件夹"));
    // Before expansion there is only the placeholder.
    EXPECT_EQ(empty->childCount(), 1);
    empty->setExpanded(true);
    // The read finds no children, so the placeholder is removed and the expand button goes with
    // it.
    EXPECT_EQ(empty->childCount(), 0);
}

TEST_F(TreeTabTest, ChildrenKeepTheirTreeAndCatalogueFields)
{
    expanded("结构设计");
    const TreeNodeData *book = nodeData(node(tab, QStringLiteral("混凝土结构设计规范")));
    ASSERT_NE(book, nullptr);
    // The values come from the stored row: ID 20 under parent 10, book 5, pages 3 to 9, image 4.
    EXPECT_EQ(book->ID, 20);
    EXPECT_EQ(book->TreeID, 1);
    EXPECT_EQ(book->ParentID, 10);
    EXPECT_EQ(book->BookID, 5);
    EXPECT_EQ(book->PgBegin, 3);
    EXPECT_EQ(book->PgEnd, 9);
    EXPECT_EQ(book->ImageID, 4);
    EXPECT_EQ(book->TreeNodeTypeID, NodeType::Book);
    // Only the top-level nodes are Lazy.
    EXPECT_FALSE(book->Lazy);
    EXPECT_EQ(nodeImage(node(tab, QStringLiteral("混凝土结构设计规范"))), 4);
}

TEST_F(TreeTabTest, ClearNodesEmptiesTheTabWhichStaysUsable)
{
    expanded("结构设计");
    tab->clearNodes();
    EXPECT_EQ(tab->treeView()->topLevelItemCount(), 0);
    EXPECT_TRUE(tab->nodeList().empty());
    // Reloading tree 1's top level after clearing gives the same three rows and records, so a
    // cleared tab can be refilled.
    loadChildNodes(tab->treeView(), nullptr, tab->nodeList(), true, 0, 1);
    EXPECT_EQ(tab->treeView()->topLevelItemCount(), 3);
    EXPECT_EQ(tab->nodeList().size(), 3u);
}

// ------------------------------------------------------------------- images

TEST_F(TreeTabTest, PlainFoldersShowAnOpenFolderWhileExpanded)
{
    QTreeWidgetItem *plain = node(tab, QStringLiteral("结构设计"));
    QTreeWidgetItem *ownImage = node(tab, QStringLiteral("规范系列"));
    // ImageID 0 is a plain folder; 规范系列 stores image 6.
    EXPECT_EQ(nodeImage(plain), 0);
    EXPECT_EQ(nodeImage(ownImage), 6);

    plain->setExpanded(true);
    ownImage->setExpanded(true);
    EXPECT_EQ(nodeImage(plain), 1);
    EXPECT_EQ(nodeImage(ownImage), 6) << "a folder with an image of its own keeps it";
    // The shown icon is entry 1 of the image list, so the change is visible and not just a stored
    // number.
    EXPECT_EQ(plain->icon(0).cacheKey(), images.icon(1).cacheKey());

    QTreeWidgetItem *bookWithChildren = node(tab, QStringLiteral("带条文的规范"));
    bookWithChildren->setExpanded(true);
    // An expanded book with children keeps its book image, 4.
    EXPECT_EQ(nodeImage(bookWithChildren), 4);

    plain->setExpanded(false);
    ownImage->setExpanded(false);
    EXPECT_EQ(nodeImage(plain), 0);
    EXPECT_EQ(nodeImage(ownImage), 6);
}

// --------------------------------------------------------------- activation

struct ActivationCase {
    const char *name;
    const char *caption; // the node activated
    bool opens;          // the open-book callback is called
    qint32 bookID;       // ... for this standard
    int page;            // ... at this page
    bool expandedAfter;  // the node's state afterwards (it starts collapsed)
};

class Activation : public TreeTabTest, public ::testing::WithParamInterface<ActivationCase>
{
};

TEST_P(Activation, OpensWhatTheNodeStandsForAndToggles)
{
    // The folders are expanded first so every caption can be found. Each item starts collapsed, so
    // expandedAfter shows whether activation toggled it.
    const ActivationCase &c = GetParam();
    expanded("结构设计");
    expanded("规范系列");
    QTreeWidgetItem *item = node(tab, QString::fromUtf8(c.caption));
    ASSERT_NE(item, nullptr);
    ASSERT_FALSE(item->isExpanded());

    activate(item);
    if (c.opens) {
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened[0].nodeCaption, QString::fromUtf8(c.caption));
        EXPECT_EQ(opened[0].bookID, c.bookID);
        EXPECT_EQ(opened[0].page, c.page);
    } else {
        EXPECT_TRUE(opened.isEmpty());
    }
    EXPECT_EQ(item->isExpanded(), c.expandedAfter);
}

// A folder only toggles. A standard opens at its stored page and toggles only if it has children.
// A page-hit type with no standard opens nothing. Another positive type opens like a standard. A
// standard that cannot be read neither opens nor toggles.
INSTANTIATE_TEST_SUITE_P(
    EachKindOfNode, Activation,
    ::testing::Values(
        ActivationCase{"FolderOpensNothingAndExpands", "抗震", false, 0, 0, true},
        ActivationCase{"StandardOpensAtItsPage", "混凝土结构设计规范", true, 5, 3, false},
        ActivationCase{"StandardWithChildrenOpensAndExpands", "带条文的规范", true, 5, 1, true},
        ActivationCase{"PageHitTypeWithoutStandardOpensNothing", "附录", false, 0, 0, false},
        ActivationCase{"OtherPositiveTypeOpensLikeAStandard", "其它类型", true, 7, 2, false},
        ActivationCase{"UnreadableStandardOpensNothingAndDoesNotToggle", "缺失的规范", false, 0, 0,
                       false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(TreeTabTest, ActivatingAgainCollapses)
{
    // The folder starts expanded, so the first activation collapses it and the second expands it
    // again.
    QTreeWidgetItem *folder = expanded("结构设计");
    activate(folder);
    EXPECT_FALSE(folder->isExpanded());
    activate(folder);
    EXPECT_TRUE(folder->isExpanded());
}

TEST_F(TreeTabTest, WithoutCallbackNothingOpensButTheNodeToggles)
{
    // With the callback removed, activation still toggles the node.
    tab->setOnOpenBook(nullptr);
    expanded("规范系列");
    QTreeWidgetItem *book = node(tab, QStringLiteral("带条文的规范"));
    activate(book);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(book->isExpanded());
}

TEST_F(TreeTabTest, NoSelectionOrAPlaceholderOpensNothing)
{
    // Activating with nothing selected opens nothing.
    tab->treeView()->clearSelection();
    tab->openSelected();
    QTreeWidgetItem *folder = node(tab, QStringLiteral("结构设计"));
    // Activating a placeholder neither opens anything nor toggles its parent.
    activate(folder->child(0)); // the placeholder
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(folder->isExpanded());
}

TEST_F(TreeTabTest, DocumentPathIsTheDataDirectoryAndTheStoredPath)
{
    expanded("结构设计");
    activate(node(tab, QStringLiteral("混凝土结构设计规范")));
    ASSERT_EQ(opened.size(), 1);
    // The stored path is joined under data/ with forward slashes.
    EXPECT_EQ(opened[0].path, executableDir() + QStringLiteral("/data/books/gb50010.pdf"));
}

TEST_F(TreeTabTest, StoredPathLeavingTheDataDirectoryGivesAMissingDocumentInsideIt)
{
    // A stored path that climbs out of data/ becomes a single name directly inside it. That file
    // does not exist, so the viewer meets a missing file instead of one outside the directory.
    expanded("规范系列");
    activate(node(tab, QStringLiteral("目录外的路径")));
    ASSERT_EQ(opened.size(), 1);
    const QString dataDir = executableDir() + QStringLiteral("/data/");
    EXPECT_TRUE(opened[0].path.startsWith(dataDir)) << opened[0].path.toStdString();
    EXPECT_FALSE(opened[0].path.mid(dataDir.size()).contains(QLatin1Char('/')));
    EXPECT_FALSE(QFileInfo::exists(opened[0].path));
}

TEST(DocumentPath, RefusedPathsStayOneNameInsideTheDataDirectory)
{
    // secret.pdf sits just outside data and a.pdf inside it, so a path that escaped would point at
    // a file that exists.
    QTemporaryDir dir;
    const QString data = dir.path() + QStringLiteral("/data");
    QDir().mkpath(data + QStringLiteral("/books"));
    writeFile(dir.path() + QStringLiteral("/secret.pdf"), "x");
    writeFile(data + QStringLiteral("/books/a.pdf"), "x");

    // Backslashes in the stored path become forward slashes under the data directory.
    EXPECT_EQ(documentPathIn(data, QStringLiteral("\\books\\a.pdf")),
              data + QStringLiteral("/books/a.pdf"));
    // Each refused form — parent steps with either separator, bare separators, an empty path, a
    // drive path, and a climb hidden after a real folder — must give one absent name directly
    // under data.
    for (const char *stored : {"\\..\\secret.pdf", "/../secret.pdf", "..", "\\..", "", "\\",
                               "C:\\secret.pdf", "\\books\\..\\..\\secret.pdf"}) {
        const QString path = documentPathIn(data, QString::fromUtf8(stored));
        EXPECT_TRUE(path.startsWith(data + QLatin1Char('/'))) << stored;
        EXPECT_FALSE(path.mid(data.size() + 1).contains(QLatin1Char('/'))) << stored;
        EXPECT_FALSE(QFileInfo::exists(path)) << stored << " -> " << path.toStdString();
    }
}

// ------------------------------------------------- double-click and Enter key

TEST_F(TreeTabTest, DoubleClickOpensAndTogglesOnce)
{
    // Real mouse events need a shown, sized widget with the tab current.
    tab->resize(300, 400);
    pageLeft.resize(300, 400);
    pageLeft.show();
    pageLeft.setCurrentWidget(tab);
    QTreeWidgetItem *folder = node(tab, QStringLiteral("结构设计"));
    const QPoint centre = tab->treeView()->visualItemRect(folder).center();
    // A click followed by a double-click: the tab's handler toggles once, and the view's own
    // double-click expansion must not toggle it back.
    QTest::mouseClick(tab->treeView()->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(tab->treeView()->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_TRUE(folder->isExpanded()) << "the view must not toggle it a second time";

    QTreeWidgetItem *book = node(tab, QStringLiteral("混凝土结构设计规范"));
    const QPoint bookCentre = tab->treeView()->visualItemRect(book).center();
    QTest::mouseClick(tab->treeView()->viewport(), Qt::LeftButton, {}, bookCentre);
    QTest::mouseDClick(tab->treeView()->viewport(), Qt::LeftButton, {}, bookCentre);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].bookID, 5);
}

TEST_F(TreeTabTest, EnterOpensAndToggles)
{
    QTreeWidgetItem *folder = node(tab, QStringLiteral("结构设计"));
    tab->treeView()->setCurrentItem(folder);
    // Return and Enter both activate: the first expands the folder and the second collapses it.
    QTest::keyClick(tab->treeView(), Qt::Key_Return);
    EXPECT_TRUE(folder->isExpanded());
    QTest::keyClick(tab->treeView(), Qt::Key_Enter);
    EXPECT_FALSE(folder->isExpanded());

    folder->setExpanded(true);
    tab->treeView()->setCurrentItem(node(tab, QStringLiteral("混凝土结构设计规范")));
    QTest::keyClick(tab->treeView(), Qt::Key_Return);
    // Enter on a standard opens it through the callback.
    EXPECT_EQ(opened.size(), 1);
}

// ------------------------------------------------------------------ failures

// Reading the children of node 21 fails: the view computes a value that
// overflows for those rows only.
void fillFailingTree(sqlite3 *db)
{
    fillTreeCatalogue(db);
    // The table is renamed and a view of the same name takes its place, so reads fail only on rows
    // whose ParentID is 21. The absolute value of the smallest 64-bit integer cannot be
    // represented, so SQLite raises integer overflow. Expanding 结构设计 reaches those rows through
    // its read-ahead of the children's children.
    execSql(db, R"sql(
alter table treenode rename to treenode_rows;
create view treenode as select ID, treeid, ParentID, Name, BookID, PgBegin, PgEnd, ImageID,
    TreeNodeTypeID, case when ParentID=21 then abs(-9223372036854775807-1) else 0 end as Failing
    from treenode_rows;
)sql");
}

class FailingTree : public TreeTest
{
protected:
    FailingTree() : TreeTest(fillFailingTree) {}
};

TEST_F(FailingTree, FailedLoadLeavesTheNodeAsItWasAndReportsTheError)
{
    buildTabs();
    TreeTab *tab = tabCaptioned(QStringLiteral("按专业分类"));
    QStringList errors;
    tab->setOnError([&errors](const QString &message) { errors.append(message); });
    QTreeWidgetItem *folder = node(tab, QStringLiteral("结构设计"));
    // The record count before the failed expansion, used to check that nothing was added.
    const size_t records = tab->nodeList().size();

    folder->setExpanded(true);
    // The error reaches the tab's onError callback as one message: a fixed line naming the file,
    // followed by the engine's text.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("目录文件 data.dat 已损坏或无法读取。\n")))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[0].endsWith(QStringLiteral("Error executing SQL: integer overflow")))
        << "the engine's words after: " << errors[0].toStdString();
    // On failure the node is collapsed again, keeps its placeholder, stays unloaded and adds no
    // records.
    EXPECT_FALSE(folder->isExpanded()) << "no empty row stands under the node";
    EXPECT_EQ(outline(folder), QStringList({"结构设计", "  "})) << "still the placeholder";
    EXPECT_FALSE(nodeData(folder)->Loaded);
    EXPECT_EQ(tab->nodeList().size(), records);

    // The node is still not Loaded, so the next expansion reads again and fails again.
    folder->setExpanded(true);
    EXPECT_EQ(errors.size(), 2) << "the next expansion tries again";
    EXPECT_FALSE(folder->isExpanded());
    EXPECT_EQ(outline(folder), QStringList({"结构设计", "  "}));
}

// The catalogue file damaged while the reader runs: expanding a folder
// names the file and says why, and leaves the folder closed as it was.
TEST_F(TreeTest, ADamagedCatalogueFileFailsAnExpansionNamingTheFile)
{
    buildTabs();
    TreeTab *tab = tabCaptioned(QStringLiteral("按专业分类"));
    QStringList errors;
    tab->setOnError([&errors](const QString &message) { errors.append(message); });
    QTreeWidgetItem *folder = node(tab, QStringLiteral("结构设计"));

    QFile file(catalogueFileIn(dir.path()));
    // Cutting the catalogue file to half its size after the tabs are built damages it under the
    // open connection, so the next read fails.
    ASSERT_TRUE(file.resize(file.size() / 2));

    folder->setExpanded(true);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("目录文件 data.dat 已损坏或无法读取。\n")))
        << errors[0].toStdString();
    // The margin of 20 only requires some engine detail beyond the fixed first line.
    EXPECT_GT(errors[0].size(),
              QStringLiteral("目录文件 data.dat 已损坏或无法读取。\n").size() + 20)
        << "the engine's detail follows: " << errors[0].toStdString();
    EXPECT_FALSE(folder->isExpanded());
    EXPECT_EQ(outline(folder), QStringList({"结构设计", "  "}));
    EXPECT_FALSE(nodeData(folder)->Loaded);
}

// ------------------------------------------------------------ crafted texts

// A tree whose name is long and holds markup and a mnemonic; nodes whose
// names turn round or break lines.
void fillCraftedTexts(sqlite3 *db)
{
    fillTreeCatalogue(db);
    // hex(zeroblob(500)) appends a thousand '0' characters, making the name long. Tree 3 comes
    // after trees 1 and 2 in key order, so its tab is at index 2.
    execSql(db, "insert into tree values(3, '<b>A&B</b>' || hex(zeroblob(500)));"
                "insert into treenode values"
                "(60,3,0,char(8238) || 'fdp.exe',0,0,0,0,0),"
                "(61,3,0,'甲' || char(13,10) || '乙',0,0,0,0,0);");
}

class CraftedTree : public TreeTest
{
protected:
    CraftedTree() : TreeTest(fillCraftedTexts) {}
};

TEST_F(CraftedTree, CaptionsReadAsStoredOnOneLineAndTabsAreCut)
{
    buildTabs();
    const int index = 2; // the trees in key order, then the result tab
    ASSERT_EQ(pageLeft.count(), 4);
    const QString caption = pageLeft.tabText(index);
    // The & is doubled so the tab shows a literal ampersand instead of a mnemonic; the markup
    // stays as text, and the caption is cut to at most 40 characters.
    EXPECT_TRUE(caption.startsWith(QStringLiteral("<b>A&&B</b>000"))) << caption.toStdString();
    EXPECT_LE(caption.size(), 40);
    // The tooltip holds the name with its markup escaped, so the tags are shown and not
    // interpreted.
    EXPECT_TRUE(pageLeft.tabToolTip(index).contains(QStringLiteral("&lt;b&gt;A&amp;B&lt;/b&gt;")));
    auto *tab = qobject_cast<TreeTab *>(pageLeft.widget(index));
    ASSERT_NE(tab, nullptr);
    // The first character, which would turn the name round, shows as U+FFFD. The CR LF shows as
    // the visible symbols U+240D and U+240A, so each name reads as stored on one line.
    EXPECT_EQ(outline(tab->treeView()),
              QStringList({QChar(0xFFFD) + QStringLiteral("fdp.exe"), "  ",
                           QStringLiteral("甲") + QChar(0x240D) + QChar(0x240A) + "乙", "  "}));
}

// A folder of 20,000 children (the reader met 200,000), each read for its
// own children when the folder opens.
void fillLargeLevel(sqlite3 *db)
{
    fillTreeCatalogue(db);
    // Rows 100000 to 119999 are all children of node 71 (大), which sits under top node 70 (外层) in
    // tree 3.
    execSql(db, "insert into tree values(3, '大目录');"
                "insert into treenode values(70,3,0,'外层',0,0,0,0,0),(71,3,70,'大',0,0,0,0,0);"
                "with recursive n(i) as (select 0 union all select i + 1 from n where i < 19999)"
                " insert into treenode select 100000 + i, 3, 71, 'n' || i, 0,0,0,0,0 from n;");
}

class LargeLevel : public TreeTest
{
protected:
    LargeLevel() : TreeTest(fillLargeLevel) {}
};

// The folder's children get their own children a slice at a time, each
// slice a turn of the event loop, so the window repaints between them; the
// level ends loaded as a small one does, and a rebuilt tree stops the rest.
TEST_F(LargeLevel, IsFilledInSlicesBetweenWhichTheWindowRepaints)
{
    buildTabs();
    TreeTab *tab = tabCaptioned(QStringLiteral("大目录"));
    ASSERT_NE(tab, nullptr);
    // Expanding 外层 reads 大's children ahead, so all 20,000 rows exist before 大 opens.
    node(tab, QStringLiteral("外层"))->setExpanded(true);
    QTreeWidgetItem *large = node(tab, QStringLiteral("大"));
    ASSERT_NE(large, nullptr);
    ASSERT_EQ(large->childCount(), 20000);

    QueryCounter queries(connection());
    large->setExpanded(true);
    // Reading each child's own children is deferred to slices posted to the event loop.
    EXPECT_EQ(queries.nodeQueries(), 0) << "the expansion returns before reading";
    int turns = 0;
    // Each turn of the event loop runs at most one slice of kSliceChildren reads; the cap of 10000
    // turns only keeps a failure from hanging.
    while (tab->isFillingLevels() && turns < 10000) {
        const int before = queries.nodeQueries();
        QCoreApplication::processEvents();
        EXPECT_LE(queries.nodeQueries() - before, TreeTab::kSliceChildren);
        ++turns;
    }
    // One read per child gives 20,000 reads, spread over at least 20000 / kSliceChildren turns.
    EXPECT_EQ(queries.nodeQueries(), 20000);
    EXPECT_GE(turns, 20000 / TreeTab::kSliceChildren);
    EXPECT_TRUE(nodeData(large)->Loaded);
    queries.reset();
    large->setExpanded(false);
    large->setExpanded(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(queries.all(), 0) << "a second expansion reads nothing";

    // Cleared while a level fills: the slices still queued do nothing.
    tab->clearNodes();
    buildTabs();
    tab = tabCaptioned(QStringLiteral("大目录"));
    node(tab, QStringLiteral("外层"))->setExpanded(true);
    node(tab, QStringLiteral("大"))->setExpanded(true);
    QCoreApplication::processEvents();
    queries.reset();
    tab->clearNodes();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // The slices still queued after clearNodes find their tree gone and read nothing, and the tab
    // no longer reports filling.
    EXPECT_EQ(queries.nodeQueries(), 0);
    EXPECT_FALSE(tab->isFillingLevels());
}

} // namespace

namespace
{

// Drawn from vectors: a 16x16 image at twice the pixel density has 32x32
// pixels of its own, not 16x16 ones scaled up.
TEST(TreeImages, EightDistinctImagesSharpAtAnyScale)
{
    const ImageList images = makeTreeImageList();
    ASSERT_EQ(images.iconCount(), 8);
    EXPECT_EQ(images.iconSize(), QSize(16, 16));
    QList<QImage> drawn;
    for (int index = 0; index < images.iconCount(); ++index) {
        // Each image is rendered at scales 1 and 2; the pixmap must have 16 or 32 pixels per side,
        // more than a sixth of them mostly opaque.
        for (const qreal scale : {1.0, 2.0}) {
            const QImage image = images.icon(index)
                                     .pixmap(QSize(16, 16), scale)
                                     .toImage()
                                     .convertToFormat(QImage::Format_ARGB32);
            EXPECT_EQ(image.size(), QSize(16, 16) * scale) << index;
            int opaque = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    opaque += qAlpha(image.pixel(x, y)) > 128;
            EXPECT_GT(opaque, image.width() * image.height() / 6) << index << " is nearly empty";
            if (scale == 2.0)
                drawn.append(image);
        }
    }
    // The scale-2 renderings must differ pairwise, so no two of the eight images look alike.
    for (int a = 0; a < drawn.size(); ++a)
        for (int b = a + 1; b < drawn.size(); ++b)
            EXPECT_NE(drawn[a], drawn[b]) << a << " and " << b;
    // Indices outside 0 to 7 give a null icon instead of failing.
    EXPECT_TRUE(images.icon(8).isNull());
    EXPECT_TRUE(images.icon(-1).isNull());
}

} // namespace
