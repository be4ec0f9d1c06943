// The catalogue object, the book record and the tree and search queries.
#include "catalogue/BookProvider.h"
#include "catalogue/Catalogue.h"
#include "catalogue/Database.h"
#include "catalogue/SampleCatalogue.h"
#include "catalogue/SearchConditions.h"
#include "catalogue/TreeProvider.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>
#include <sqlite3.h>

namespace
{

// Column values of every row, cells through string(), for comparing whole
// results.
QList<QStringList> tableRows(QueryResult &table)
{
    // Consumes the result: it is left at its end afterwards.
    QList<QStringList> rows;
    for (; !table.atEnd(); table.next()) {
        QStringList cells;
        for (int column = 0; column < table.columnCount(); ++column)
            cells.append(table.string(column));
        rows.append(cells);
    }
    return rows;
}

// The cells of full-text hits as the hit statement's columns read as text.
QList<QStringList> hitRows(const QList<ContentHit> &hits)
{
    // Matches the text form that tableRows gives for the hit statement's three columns, so the
    // provider's hits can be compared with a direct query.
    QList<QStringList> rows;
    for (const ContentHit &hit : hits)
        rows.append({QString::number(hit.BookID), hit.Name, QString::number(hit.Page)});
    return rows;
}

// A node's cells in the order of the treenode columns, as text.
QList<QStringList> nodeRows(const QList<TreeNodeRecord> &nodes)
{
    // Cells follow the column order of the treenode table, so a row compares equal to the same row
    // read by select *.
    QList<QStringList> rows;
    for (const TreeNodeRecord &node : nodes)
        rows.append({QString::number(node.ID), QString::number(node.TreeID),
                     QString::number(node.ParentID), node.Name, QString::number(node.BookID),
                     QString::number(node.PgBegin), QString::number(node.PgEnd),
                     QString::number(node.ImageID), QString::number(qint32(node.TreeNodeTypeID))});
    return rows;
}

// The full-text hit list as the provider's statement gives it, cell kinds
// and all.
std::unique_ptr<QueryResult> contentHitTable(Database &connection, const SqlCondition &condition)
{
    // The left join keeps pages whose book is absent, with a NULL name. "(1=1)" lets every
    // condition start with " and". Condition values are bound as parameters, never spliced into
    // the text.
    return connection.query(QStringLiteral("select a.BookID,b.Name,a.Page from BookContent a "
                                           "left join books b on a.bookid=b.id where (1=1) ") +
                                condition.sql,
                            condition.values);
}

class CatalogueTest : public ::testing::Test
{
protected:
    // Each test gets a fresh enciphered sample installation and its own Catalogue.
    void SetUp() override
    {
        makeInstallation(dir.path(), testCataloguePassword());
        catalogue = std::make_unique<::Catalogue>(dir.path(), testCataloguePassword());
    }

    TreeProvider &trees() { return *catalogue->treeProvider(); }

    template <typename Record> static QList<int> ids(const QList<Record> &records)
    {
        QList<int> values;
        for (const Record &record : records)
            values.append(record.ID);
        return values;
    }

    static QList<int> pages(const QList<ContentHit> &hits)
    {
        QList<int> values;
        for (const ContentHit &hit : hits)
            values.append(hit.Page);
        return values;
    }

    // Used only with words that form a search, since value() is taken without a check.
    static SqlCondition contentWords(const QString &all, const QString &any = {})
    {
        return buildFullTextSearch(all, any).value().condition;
    }

    QTemporaryDir dir;
    std::unique_ptr<::Catalogue> catalogue;
};

// ------------------------------------------------------------ catalogue object

TEST_F(CatalogueTest, OwnsOneConnectionSharedByBothProviders)
{
    ASSERT_NE(catalogue->connection(), nullptr);
    EXPECT_EQ(catalogue->treeProvider()->connection(), catalogue->connection());
    EXPECT_EQ(catalogue->bookProvider()->connection(), catalogue->connection());
}

TEST(CatalogueFile, MissingFileEndsTheProcessNamingTheCondition)
{
    QTemporaryDir dir;
    // The death test runs in a child process. The pattern wants the failed check's text, then on
    // the next line the missing data/data.dat path.
    EXPECT_DEATH(Catalogue(dir.path(), testCataloguePassword()),
                 "QFileInfo\\(catalogueFile\\).isFile\\(\\)[^\n]*\n[^\n]*data/data.dat");
}

// A directory name with Chinese characters and a space checks that the catalogue path reaches the
// engine intact; the count 3 is the books of the sample.
TEST(CatalogueFile, OpensFromADirectoryWithChineseName)
{
    QTemporaryDir base;
    const QString dir = base.filePath(QStringLiteral("规范 目录"));
    QDir().mkpath(dir);
    makeInstallation(dir, testCataloguePassword());
    Catalogue catalogue(dir, testCataloguePassword());
    EXPECT_EQ(catalogue.connection()->queryInteger(QStringLiteral("select count(*) from books")),
              3);
}

TEST_F(CatalogueTest, LoadsTheStartupPicture)
{
    const QImage picture = catalogue->loadPicture();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(32, 16));
}

// Each case gets its own installation whose dbinfo holds one kind of bad value. The values are: no
// row, NULL, an empty blob, bytes that do not start a bitmap, the text BM (text, not a blob), and
// the first 30 bytes of a real BMP. Every one must give a null image rather than an error.
TEST(CataloguePicture, AnythingButABitmapGivesNoPicture)
{
    const struct {
        const char *name;
        QByteArray sql;
    } cases[] = {
        {"no row", "create table dbinfo(picture blob)"},
        {"null", "create table dbinfo(picture blob); insert into dbinfo values(null)"},
        {"empty", "create table dbinfo(picture blob); insert into dbinfo values(x'')"},
        {"not a bitmap",
         "create table dbinfo(picture blob); insert into dbinfo values(x'89504e47')"},
        {"text", "create table dbinfo(picture blob); insert into dbinfo values('BM')"},
        {"cut bitmap", "create table dbinfo(picture blob); insert into dbinfo values(x'" +
                           bitmapBytes(8, 8).left(30).toHex() + "')"},
    };
    for (const auto &item : cases) {
        QTemporaryDir dir;
        makeInstallation(dir.path(), testCataloguePassword(),
                         [&item](sqlite3 *db) { execSql(db, item.sql); });
        Catalogue catalogue(dir.path(), testCataloguePassword());
        EXPECT_TRUE(catalogue.loadPicture().isNull()) << item.name;
    }
}

// A missing dbinfo table differs from an empty one: it is a DatabaseError, not a null picture.
TEST(CataloguePicture, MissingTableIsAQueryError)
{
    QTemporaryDir dir;
    makeInstallation(dir.path(), testCataloguePassword(),
                     [](sqlite3 *db) { execSql(db, "create table books(ID integer)"); });
    Catalogue catalogue(dir.path(), testCataloguePassword());
    EXPECT_THROW(catalogue.loadPicture(), DatabaseError);
}

// ----------------------------------------------------------------- book record

TEST_F(CatalogueTest, ReadsTheWholeBookRecord)
{
    // TypeName comes from booktypedict through TypeID 2. Path keeps the backslashes stored in the
    // row.
    const std::unique_ptr<BookRecord> book = catalogue->bookProvider()->bookRecord(5);
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->ID, 5);
    EXPECT_EQ(book->Name, QStringLiteral("混凝土结构设计规范"));
    EXPECT_EQ(book->TypeID, 2);
    EXPECT_EQ(book->TypeName, QStringLiteral("结构设计"));
    EXPECT_EQ(book->Num, QStringLiteral("GB 50010-2010"));
    EXPECT_EQ(book->BakNum, QStringLiteral("J1-2010"));
    EXPECT_EQ(book->AltNum, QStringLiteral("GBJ 10-89"));
    EXPECT_EQ(book->ApproveDept, QStringLiteral("住房和城乡建设部"));
    EXPECT_EQ(book->ChiefDept, QStringLiteral("中国建筑科学研究院"));
    EXPECT_EQ(book->ApproveDate, QStringLiteral("2010-08-18"));
    EXPECT_EQ(book->StartDate, QStringLiteral("2011-07-01"));
    EXPECT_EQ(book->ChiefUnit, QStringLiteral("中国建筑科学研究院"));
    EXPECT_EQ(book->PartUnit, QStringLiteral("清华大学、同济大学"));
    EXPECT_EQ(book->Drafters, QStringLiteral("徐有邻、白生翔"));
    EXPECT_EQ(book->Path, QStringLiteral("\\books\\gb50010.pdf"));
    EXPECT_EQ(book->DataID, 55);
}

// TypeID 99 has no booktypedict row, so TypeName is empty. NULL date columns read as empty
// strings.
TEST_F(CatalogueTest, BookWithoutCategoryOrDatesHasEmptyTexts)
{
    const std::unique_ptr<BookRecord> book = catalogue->bookProvider()->bookRecord(7);
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->TypeID, 99);
    EXPECT_EQ(book->TypeName, QString());
    EXPECT_EQ(book->ApproveDate, QString());
    EXPECT_EQ(book->StartDate, QString());
    EXPECT_EQ(book->DataID, 77);
}

TEST_F(CatalogueTest, AbsentBookGivesNoRecordAndEachReadIsIndependent)
{
    // 6 lies between stored ids and -1 is below them; both give null.
    EXPECT_EQ(catalogue->bookProvider()->bookRecord(6), nullptr);
    EXPECT_EQ(catalogue->bookProvider()->bookRecord(-1), nullptr);
    auto first = catalogue->bookProvider()->bookRecord(9);
    auto second = catalogue->bookProvider()->bookRecord(9);
    ASSERT_TRUE(first && second);
    // Each call builds its own record, so clearing one record's name leaves the other intact. The
    // name also shows the SQL-doubled quote read back as one.
    EXPECT_NE(first.get(), second.get());
    first->Name.clear();
    EXPECT_EQ(second->Name, QStringLiteral("100%_特殊'引号规范"));
}

// ---------------------------------------------------------------------- trees

TEST_F(CatalogueTest, TreesAndNodesComeInStorageOrder)
{
    // Storage order, not key order: tree 2 was inserted before tree 1, and node 11 before node 10.
    EXPECT_EQ(ids(trees().trees()), QList<int>({2, 1}));

    EXPECT_EQ(ids(trees().treeNodes(1, 0)), QList<int>({11, 10}));
    // Node 41 also has parent 10 but belongs to tree 2, so filtering by tree excludes it.
    EXPECT_EQ(ids(trees().treeNodes(1, 10)), QList<int>({20, 21})); // not node 41 of tree 2
    // Node 20 is a leaf and tree 3 does not exist; both give empty lists.
    EXPECT_EQ(trees().treeNodes(1, 20).size(), 0);
    EXPECT_EQ(trees().treeNodes(3, 0).size(), 0);

    const QList<TreeNodeRecord> node = trees().treeNodes(1, 21);
    ASSERT_EQ(node.size(), 1);
    EXPECT_EQ(node.at(0).Name, QStringLiteral("建筑抗震设计规范"));
    EXPECT_EQ(node.at(0).TreeID, 1);
    EXPECT_EQ(node.at(0).ParentID, 21);
    EXPECT_EQ(node.at(0).PgBegin, 1);
}

// A tree table of a few thousand nodes stored in random order; the in-memory
// index must give exactly what the plain statement gives, with or without
// indexes of the catalogue's own (one of which orders rows by name).
void fillRandomTrees(sqlite3 *db, const char *extraSql)
{
    execSql(db, "create table tree(ID integer, Name text);"
                "create table treenode(ID integer, treeid integer, ParentID integer, Name text,"
                " BookID integer, PgBegin integer, PgEnd integer, ImageID integer,"
                " TreeNodeTypeID integer);");
    // A fixed seed makes the tables the same on every run. Ids 1 to 30 are roots with parent 0.
    // Each later id gets a parent between 1 and id/2; for example, id 100 has a parent from 1 to
    // 50. id % 3 + 1 spreads nodes over trees 1 to 3. Names n0 to n99 repeat, so ordering by name
    // would differ from storage order.
    std::mt19937 random(3);
    QByteArray sql = "begin;";
    for (int id = 1; id <= 3000; ++id) {
        const int parent = id <= 30 ? 0 : std::uniform_int_distribution<int>(1, id / 2)(random);
        sql += "insert into treenode values(" + QByteArray::number(id) + "," +
               QByteArray::number(id % 3 + 1) + "," + QByteArray::number(parent) + ",'n" +
               QByteArray::number(std::uniform_int_distribution<int>(0, 99)(random)) +
               "',0,0,0,0,0);";
    }
    // One transaction for the 3000 inserts.
    sql += "commit;";
    execSql(db, sql);
    // Empty for the variant without an index of the catalogue's own.
    execSql(db, extraSql);
}

TEST(TreeNodeIndex, GivesWhatThePlainStatementGives)
{
    // Without an index of the catalogue's own the node index answers; with
    // one, the engine's order counts and the plain statement runs.
    const std::pair<const char *, bool> variants[] = {
        {"", true},
        {"create index byParent on treenode(treeid, ParentID)", false},
        {"create index byParentAndName on treenode(ParentID, Name)", false},
    };
    // Parents run 0, 7, … 1600 for trees 1 to 4. No node has a parent above 3000/2 = 1500, and
    // tree 4 is empty, so empty lists are compared as well. Rows must match in content and order.
    // The node index must be used exactly when the catalogue has no index of its own.
    for (const auto &[extra, byIndex] : variants) {
        QTemporaryDir dir;
        makeInstallation(dir.path(), testCataloguePassword(),
                         [extra](sqlite3 *db) { fillRandomTrees(db, extra); });
        Catalogue catalogue(dir.path(), testCataloguePassword());
        for (int tree = 1; tree <= 4; ++tree) {
            for (int parent = 0; parent <= 1600; parent += 7) {
                const auto indexed = catalogue.treeProvider()->treeNodes(tree, parent);
                auto plain = catalogue.connection()->query(
                    QStringLiteral("select * from treenode where treeid=%1 and parentid=%2")
                        .arg(tree)
                        .arg(parent));
                ASSERT_EQ(nodeRows(indexed), tableRows(*plain))
                    << extra << " tree " << tree << " parent " << parent;
            }
        }
        EXPECT_EQ(catalogue.treeProvider()->fastPathCounts().nodeQueriesByIndex > 0, byIndex)
            << extra;
    }
}

// ---------------------------------------------------------------- the searches

TEST_F(CatalogueTest, EmptyConditionSelectsEveryPage)
{
    // The empty condition selects all 8 BookContent rows. Their distinct books are 5, 7, 9 and 99.
    EXPECT_EQ(trees().searchContent({}).size(), 8);
    EXPECT_EQ(trees().countContentBooks({}), 4); // 5, 7, 9 and the missing 99
}

TEST_F(CatalogueTest, FullTextHitsComeInStorageOrderWithTheirCount)
{
    const SqlCondition condition = contentWords(QStringLiteral("混凝土"));
    EXPECT_EQ(hitRows(trees().searchContent(condition)),
              QList<QStringList>({{"5", "混凝土结构设计规范", "1"},
                                  {"5", "混凝土结构设计规范", "2"},
                                  {"7", "建筑抗震设计规范", "1"},
                                  {"99", "", "1"}})); // a page of a standard books lacks
    // 3 books: 5, 7 and 99; book 99 counts although books lacks it.
    EXPECT_EQ(trees().countContentBooks(condition), 3);

    const SqlCondition twoWords = contentWords(QStringLiteral("混凝土 强度等级"));
    // All words must appear: pages 5/1, 5/2 and 7/1 hold both words, from two books.
    EXPECT_EQ(trees().searchContent(twoWords).size(), 3);
    EXPECT_EQ(trees().countContentBooks(twoWords), 2);

    const SqlCondition anyWord = contentWords({}, QStringLiteral("锚固 抗震设防"));
    // Any word suffices: 抗震设防 is on 7/1 and 锚固 on 5/3. 7/1 was stored first, so the pages come as
    // 1, then 3.
    EXPECT_EQ(pages(trees().searchContent(anyWord)), QList<int>({1, 3}));
}

TEST_F(CatalogueTest, CountFromTheHitsEqualsTheCountStatement)
{
    const QStringList searches = {"混凝土", "强度等级", "条文", "不存在的词", "钢筋", ""};
    for (const QString &words : searches) {
        // An empty string stands for the empty condition, which selects every page.
        const SqlCondition condition = words.isEmpty() ? SqlCondition{} : contentWords(words);
        // A new provider on the same connection has no earlier hits. So its first count must come
        // from the count statement, and its second, after a search, may come from the hits.
        TreeProvider fresh(catalogue->connection());
        const qint32 counted = fresh.countContentBooks(condition); // the count statement
        const auto hits = contentHitTable(*catalogue->connection(), condition);
        // countDistinctBooks counts books from the hit rows themselves and must agree with the
        // statement.
        EXPECT_EQ(TreeProvider::countDistinctBooks(*hits), counted) << words.toStdString();
        fresh.searchContent(condition);
        EXPECT_EQ(fresh.countContentBooks(condition), counted) << words.toStdString();
    }
}

TEST(CatalogueCount, HitsWithOddBookIdsLeaveTheCountToTheStatement)
{
    QTemporaryDir dir;
    makeInstallation(dir.path(), testCataloguePassword(), [](sqlite3 *db) {
        // BookID has no declared type, so the values keep their own kinds: integer 1, NULL, text
        // '1' and an empty blob.
        execSql(db, "create table books(ID integer primary key, Name text);"
                    "create table BookContent(BookID, Page integer, Content text);"
                    "insert into BookContent values(1,1,'词'),(null,2,'词'),('1',3,'词'),"
                    "(x'',4,'词'),(1,5,'词');");
    });
    Catalogue catalogue(dir.path(), testCataloguePassword());
    const SqlCondition condition = buildFullTextSearch(QStringLiteral("词"), {})->condition;
    const auto hits = contentHitTable(*catalogue.connection(), condition);
    // The hit ids are not all integers, so counting from the hits gives no answer.
    EXPECT_EQ(TreeProvider::countDistinctBooks(*hits), std::nullopt);
    catalogue.treeProvider()->searchContent(condition);
    // count(distinct) skips NULL and tells integer 1, text '1' and the blob apart, giving 3.
    EXPECT_EQ(catalogue.treeProvider()->countContentBooks(condition), 3); // 1, '1' and x''
}

TEST_F(CatalogueTest, CatalogueSearchMatchesCategoryNamesInListAndCount)
{
    const auto byCategory = buildCatalogueSearch({{1, QStringLiteral("结构")}});
    // The expected ids show that field 1 is matched against category names: 结构 matches 结构设计, the
    // category of book 5. Book 7's TypeID has no category.
    EXPECT_EQ(ids(trees().searchBooks(byCategory->condition)), QList<int>({5}));
    EXPECT_EQ(trees().countBooks(byCategory->condition), 1);

    const auto byTwoFields =
        buildCatalogueSearch({{0, QStringLiteral("规范")}, {2, QStringLiteral("GB 5001")}});
    // Both fields must match: book 9's number GB/T 5_0% does not hold "GB 5001", so only 5 and 7
    // remain.
    EXPECT_EQ(ids(trees().searchBooks(byTwoFields->condition)), QList<int>({5, 7}));
    EXPECT_EQ(trees().countBooks(byTwoFields->condition), 2);
    EXPECT_EQ(trees().countBooks({}), 3);
}

// Words holding LIKE wildcards, quotes or SQL are matched as plain text, and
// no statement ever holds them.
struct LiteralCase {
    const char *name;
    const char *word;
    // Which pages the word appears on, in storage order; the count test expects one book.
    QList<int> pages; // the pages that hold the word, all of standard 7
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const LiteralCase &item, std::ostream *out)
{
    *out << item.name;
}

class LiteralWords : public CatalogueTest, public ::testing::WithParamInterface<LiteralCase>
{
};

// The callback for SQLITE_TRACE_STMT. The statement argument is the prepared statement, and
// sqlite3_sql gives its text with the parameters left unexpanded. It returns 0, as the trace
// callback must.
int traceStatement(unsigned, void *context, void *statement, void *)
{
    static_cast<QStringList *>(context)->append(
        QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(statement))));
    return 0;
}

// The statements that searching for word runs, as the engine receives them.
QStringList statementsSearching(Catalogue &catalogue, const QString &word)
{
    // Traces the four provider queries on a new provider, so no earlier result lets a statement be
    // skipped. The word goes into both the all and the any list. A zero mask removes the trace
    // before returning.
    QStringList statements;
    sqlite3_trace_v2(catalogue.connection()->handle(), SQLITE_TRACE_STMT, traceStatement,
                     &statements);
    TreeProvider provider(catalogue.connection());
    const SqlCondition fullText = buildFullTextSearch(word, word)->condition;
    provider.searchContent(fullText);
    provider.countContentBooks(fullText);
    const SqlCondition fields = buildCatalogueSearch({{0, word}, {1, word}})->condition;
    provider.searchBooks(fields);
    provider.countBooks(fields);
    sqlite3_trace_v2(catalogue.connection()->handle(), 0, nullptr, nullptr);
    return statements;
}

TEST_P(LiteralWords, MatchLiterallyAndNeverBecomeSql)
{
    const QString word = QString::fromUtf8(GetParam().word);
    EXPECT_EQ(pages(trees().searchContent(contentWords(word))), GetParam().pages);
    // Matched as LIKE patterns, 100% and a_b would also hit book 9's page with 1000 and axb. One
    // book means the words are matched as plain text.
    EXPECT_EQ(trees().countContentBooks(contentWords(word)), 1); // all in standard 7
    const auto byName = buildCatalogueSearch({{0, word}});
    // instr with a bound value is a plain substring test, so the expected count does not depend on
    // LIKE.
    const qint32 namesHolding = catalogue->connection()->queryInteger(
        QStringLiteral("select count(*) from books where instr(Name, ?) > 0"), {word});
    EXPECT_EQ(trees().searchBooks(byName->condition).size(), namesHolding);
    EXPECT_EQ(trees().countBooks(byName->condition), namesHolding);

    // The engine gets the same statements whatever the words are.
    QString neutral = word;
    for (QChar &c : neutral)
        c = c == QLatin1Char(' ') ? c : QChar(0x8BCD);
    EXPECT_EQ(statementsSearching(*catalogue, word), statementsSearching(*catalogue, neutral));
}

// The third argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(Cases, LiteralWords,
                         ::testing::Values(LiteralCase{"percent", "100%", {4}},
                                           LiteralCase{"underscore", "a_b", {4}},
                                           LiteralCase{"quote_sql", "'", {4}},
                                           LiteralCase{"injection", "' or 1=1 --", {4}},
                                           LiteralCase{"backslash", "c:\\dir", {5}},
                                           LiteralCase{"lone_percent", "%", {4}}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(CatalogueTest, CatalogueValuesMatchLiterally)
{
    const struct {
        int field;
        const char *value;
        int books;
    } cases[] = {{0, "100%_", 1}, {0, "%", 1},   {0, "_", 1},     {0, "'", 1},
                 {2, "5_0%", 1},  {2, "5%0", 0}, {2, "GB 5_", 0}, {2, "' or '1'='1", 0}};
    for (const auto &item : cases) {
        const auto search = buildCatalogueSearch({{item.field, QString::fromUtf8(item.value)}});
        EXPECT_EQ(trees().countBooks(search->condition), item.books) << item.value;
        EXPECT_EQ(trees().searchBooks(search->condition).size(), item.books) << item.value;
    }
}

TEST_F(CatalogueTest, BrokenConditionIsAQueryError)
{
    // Condition text is inserted as SQL. An unclosed string and an unknown column both surface as
    // DatabaseError, from the search and from the count.
    EXPECT_THROW(trees().searchContent({QStringLiteral(" and a.Content like '%"), {}}),
                 DatabaseError);
    EXPECT_THROW(trees().countBooks({QStringLiteral(" and nothing = 1"), {}}), DatabaseError);
}

// Large tables are scanned in parts, each on its own connection; the joined
// result must be the whole result in the same order.
TEST(ContentParts, GiveTheSameRowsInTheSameOrder)
{
    QTemporaryDir dir;
    makeInstallation(dir.path(), testCataloguePassword(), [](sqlite3 *db) {
        execSql(db, "create table books(ID integer primary key, Name text);"
                    "create table BookContent(BookID integer, Page integer, Content text);"
                    "insert into books values(1,'一'),(2,'二'),(3,'三');");
        // 3000 pages over book ids 1 to 4, with 4 absent from books. About one page in four holds
        // 混凝土, the rest 钢筋. The fixed seed repeats the same table on every run.
        std::mt19937 random(11);
        QByteArray sql = "begin;";
        for (int page = 1; page <= 3000; ++page)
            sql += "insert into BookContent values(" +
                   QByteArray::number(std::uniform_int_distribution<int>(1, 4)(random)) + "," +
                   QByteArray::number(page) + ",'" +
                   (std::uniform_int_distribution<int>(0, 3)(random) == 0 ? "混凝土" : "钢筋") +
                   "');";
        execSql(db, sql + "commit;");
    });
    Catalogue catalogue(dir.path(), testCataloguePassword());
    for (const QString &word :
         {QStringLiteral("混凝土"), QStringLiteral("钢筋"), QStringLiteral("无")}) {
        const SqlCondition condition = buildFullTextSearch(word, {})->condition;
        // With threshold 0 the search result serves as the whole-table reference.
        catalogue.treeProvider()->setSplitThreshold(0);
        const auto whole = catalogue.treeProvider()->searchContent(condition);
        const int splitBefore = catalogue.treeProvider()->fastPathCounts().searchesSplit;
        // A threshold of 10 rows forces splitting; the counter must rise by one.
        catalogue.treeProvider()->setSplitThreshold(10);
        const auto parts = catalogue.treeProvider()->searchContent(condition);
        EXPECT_EQ(catalogue.treeProvider()->fastPathCounts().searchesSplit, splitBefore + 1)
            << "the search ran in parts";
        EXPECT_EQ(parts, whole) << word.toStdString();
        // More parts than cores: the same again.
        catalogue.treeProvider()->setSplitParts(5);
        EXPECT_EQ(catalogue.treeProvider()->searchContent(condition), whole)
            << word.toStdString() << " in five parts";
        catalogue.treeProvider()->setSplitParts(0);
        // Also covers 无, which matches no page.
        EXPECT_EQ(catalogue.treeProvider()->countContentBooks(condition),
                  catalogue.connection()->queryInteger(
                      QStringLiteral("select count(distinct a.bookid) from BookContent a left "
                                     "join books b on a.bookid=b.id where (1=1) ") +
                          condition.sql,
                      condition.values));
    }
    // A broken condition fails the same way in parts.
    catalogue.treeProvider()->setSplitThreshold(10);
    // An error in a part reaches the caller as DatabaseError, as it does for a whole search.
    EXPECT_THROW(catalogue.treeProvider()->searchContent({QStringLiteral(" and nothing=1"), {}}),
                 DatabaseError);
}

} // namespace
