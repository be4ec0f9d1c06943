/*
 * Fills the catalogue that the tree tests open, counts the statements a connection runs, and
 * provides the TreeTest fixture. The fill functions run while makeInstallation builds the
 * installation. The TreeTest constructor then opens a Catalogue on that installation and sets it
 * as the catalogue the tree tabs read, and its destructor clears that setting again. buildTabs
 * builds the tabs with a callback that stores each open request in opened, and outline turns a
 * tree's captions into indented lines for comparison.
 */
#include "TreeFixtures.h"

#include "catalogue/Database.h"
#include "catalogue/SampleCatalogue.h"
#include "support/TestSupport.h"
#include "tree/TreeBuilder.h"
#include "tree/TreeCatalogue.h"

#include <sqlite3.h>

namespace
{

// Used by both fill functions, so even the catalogue without trees has empty tree and treenode
// tables. Book 8's Path climbs out of the data directory with "\..\..".
const char *const kBooks = R"sql(
create table booktypedict(id integer primary key, name text);
insert into booktypedict values(1,'结构设计');
create table books(ID integer primary key, Name text, TypeID integer, Num text, BakNum text,
    AltNum text, ApproveDept text, ChiefDept text, ApproveDate text, StartDate text,
    ChiefUnit text, PartUnit text, Drafters text, Path text, DataID integer);
insert into books(ID,Name,TypeID,Num,Path,DataID) values
    (5,'混凝土结构设计规范',1,'GB 50010-2010','\books\gb50010.pdf',55),
    (7,'建筑抗震设计规范',1,'GB 50011-2010','\books\gb50011.pdf',77),
    (8,'目录外的规范',1,'GB 8','\..\..\outside.pdf',88);
create table BookContent(BookID integer, Page integer, Content text);
insert into BookContent values
    (5,1,'混凝土强度等级'),(5,2,'混凝土结构'),(7,1,'抗震设防与混凝土'),(5,12,'第12页的混凝土'),
    (7,3,'钢筋锚固');
create table treenode(ID integer, treeid integer, ParentID integer, Name text, BookID integer,
    PgBegin integer, PgEnd integer, ImageID integer, TreeNodeTypeID integer);
create table tree(ID integer, Name text);
)sql";

} // namespace

void fillTreeCatalogue(sqlite3 *db)
{
    // The tree rows are inserted after these tables exist.
    execSql(db, kBooks);
    // Stored out of key order, children of different parents interleaved.
    execSql(db, R"sql(
insert into tree values(1,'按专业分类'),(2,'按类别分类');
insert into treenode values
    (10,1,0,'结构设计',0,0,0,0,0),
    (20,1,10,'混凝土结构设计规范',5,3,9,4,1),
    (11,1,0,'空文件夹',0,0,0,0,0),
    (31,1,12,'带条文的规范',5,1,1,4,1),
    (21,1,10,'抗震',0,0,0,0,0),
    (12,1,0,'规范系列',0,0,0,6,0),
    (30,1,21,'建筑抗震设计规范',7,1,1,4,1),
    (22,1,10,'附录',0,5,5,7,2),
    (32,1,31,'条文说明',5,20,20,7,1),
    (33,1,12,'缺失的规范',99,1,1,4,1),
    (35,1,33,'缺失规范的条文',0,0,0,0,0),
    (34,1,12,'其它类型',7,2,2,4,3),
    (36,1,12,'目录外的路径',8,1,1,4,1),
    (50,2,0,'结构类',0,0,0,5,0),
    (51,2,50,'混凝土结构设计规范',5,1,1,4,1);
)sql");
}

void fillCatalogueWithoutTrees(sqlite3 *db)
{
    execSql(db, kBooks);
}

QueryCounter::QueryCounter(Database &connection) : m_db(connection.handle())
{
    // SQLITE_TRACE_STMT calls traced as each statement starts. The handle is kept so the
    // destructor can remove the trace, which means the Database must outlive the counter.
    sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &QueryCounter::traced, this);
}

QueryCounter::~QueryCounter()
{
    // A zero mask and null callback remove the trace, so SQLite no longer calls back into this
    // object once it is gone.
    sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
}

int QueryCounter::traced(unsigned, void *context, void *, void *sql)
{
    auto *counter = static_cast<QueryCounter *>(context);
    ++counter->m_all;
    // A plain prefix match: only statements that start with exactly this text, in this case and
    // spacing, count as node queries.
    if (QByteArray(static_cast<const char *>(sql)).startsWith("select * from treenode where"))
        ++counter->m_nodeQueries;
    // SQLite ignores the return value for statement traces.
    return 0;
}

TreeTest::TreeTest(std::function<void(sqlite3 *)> fill)
{
    // fill defaults to fillTreeCatalogue.
    makeInstallation(dir.path(), testCataloguePassword(), fill);
    catalogue = std::make_unique<Catalogue>(dir.path(), testCataloguePassword());
    // The destructor clears this setting in its body, before the catalogue member is destroyed, so
    // the tree code never holds a destroyed catalogue.
    setTreeCatalogue(catalogue.get());
}

TreeTest::~TreeTest()
{
    setTreeCatalogue(nullptr);
}

Database &TreeTest::connection()
{
    return *catalogue->connection();
}

TreeTab *TreeTest::buildTabs()
{
    return buildTreeTabs(&pageLeft, &images,
                         [this](QTreeWidgetItem *node, std::unique_ptr<BookRecord> book,
                                const QString &path, int page) {
                             // Only the caption, book ID, path and page are kept; the BookRecord
                             // is released when the lambda returns.
                             opened.append({node->text(0), book->ID, path, page});
                         });
}

// Returns the first tab whose text matches exactly, or nullptr if there is none; qobject_cast also
// yields nullptr for a tab that is not a TreeTab.
TreeTab *TreeTest::tabCaptioned(const QString &caption)
{
    for (int index = 0; index < pageLeft.count(); ++index)
        if (pageLeft.tabText(index) == caption)
            return qobject_cast<TreeTab *>(pageLeft.widget(index));
    return nullptr;
}

QTreeWidgetItem *TreeTest::node(TreeTab *tab, const QString &caption)
{
    const QList<QTreeWidgetItem *> found =
        tab->treeView()->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    // When several nodes share the caption, the first one found is returned.
    return found.isEmpty() ? nullptr : found.first();
}

QStringList outline(const QTreeWidgetItem *node, int depth)
{
    // Two spaces per level: a node at depth 2 starts with four spaces.
    QStringList lines{QString(depth * 2, QLatin1Char(' ')) + node->text(0)};
    for (int i = 0; i < node->childCount(); ++i)
        lines += outline(node->child(i), depth + 1);
    return lines;
}

QStringList outline(const QTreeWidget *tree)
{
    QStringList lines;
    // Each top-level item starts at depth 0.
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        lines += outline(tree->topLevelItem(i));
    return lines;
}
