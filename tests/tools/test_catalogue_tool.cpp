// pelk-tool's catalogue commands, run as a user runs them.
#include "catalogue/SampleCatalogue.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace
{

class CatalogueTool : public ::testing::Test
{
protected:
    // Each test gets a fresh installation whose catalogue is made with the test password.
    void SetUp() override { makeInstallation(dir.path(), testCataloguePassword()); }

    // Puts --conf and the installation's pelk.conf in front: {"sql", d, q} becomes {"--conf",
    // d/pelk.conf, "sql", d, q}. args is a copy, so the caller's list is untouched.
    ToolResult run(QStringList args)
    {
        args.prepend(QStringLiteral("--conf"));
        args.insert(1, dir.filePath(QStringLiteral("pelk.conf")));
        return runTool(args);
    }

    static QStringList lines(const QByteArray &out)
    {
        // SkipEmptyParts drops the empty piece after the final newline, but a line of spaces such
        // as "  " is kept.
        return QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
};

TEST_F(CatalogueTool, SqlPrintsUpperCasedHeaderAndTabSeparatedRows)
{
    // The union row adds a name with a tab, a NULL and an empty blob. The expected output shows
    // the tab escaped as \t, the NULL as 0, every blob as <Blob>, and the literal 0.1 as
    // 0.100000001490116.
    const ToolResult result = run({"sql", dir.path(),
                                   "select ID, Name, 0.1 as f, picture from books, dbinfo where "
                                   "ID <> 9 union all select 1, 'a\tb', null, x''"});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(
        lines(result.out),
        QStringList({"ID\tNAME\tF\tPICTURE", "5\t混凝土结构设计规范\t0.100000001490116\t<Blob>",
                     "7\t建筑抗震设计规范\t0.100000001490116\t<Blob>", "1\ta\\tb\t0\t<Blob>"}));
}

TEST_F(CatalogueTool, SqlFailureGivesMessageDetailAndExitOne)
{
    const ToolResult result = run({"sql", dir.path(), "select * from absent"});
    // A failed statement exits 1 with the message and SQLite's detail on standard error and prints
    // nothing.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains("Error executing SQL")) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains("no such table: absent")) << result.err.toStdString();
    EXPECT_TRUE(result.out.isEmpty());
}

TEST_F(CatalogueTool, WrongPasswordFailsWithExitOne)
{
    // Same document key with a wrong catalogue password: the tool reports this as an SQL failure.
    writeFile(dir.filePath(QStringLiteral("other.conf")),
              "[keys]\ndocument_key=5c19e07a33b4d28f\ncatalogue_password=\"wrong\"\n");
    const ToolResult result = runTool({"--conf", dir.filePath(QStringLiteral("other.conf")), "sql",
                                       dir.path(), "select count(*) from books"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains("Error executing SQL")) << result.err.toStdString();
}

// A catalogue encrypted by the python script, which shares no code with the
// reader, reads like one of ours; the same catalogue left in the stock
// format is refused.
TEST_F(CatalogueTool, ReadsACatalogueEncryptedIndependentlyAndRefusesAStockFile)
{
    const QStringList sql = {"sql", dir.path(), "select * from BookContent"};
    const QStringList search = {"search", dir.path(), "--all", "混凝土"};
    // The outputs of the installation's own catalogue, taken before its file is replaced, are the
    // expected ones.
    const ToolResult expectedRows = run(sql);
    const ToolResult expectedTree = run(search);
    ASSERT_EQ(expectedRows.exitCode, 0) << expectedRows.err.toStdString();
    ASSERT_EQ(expectedTree.exitCode, 0) << expectedTree.err.toStdString();

    QTemporaryDir plainDir;
    // Made with an empty password; its data.dat is both the script's input and the stock file
    // refused below.
    makeInstallation(plainDir.path(), QByteArray());
    const QString stock = plainDir.filePath(QStringLiteral("data/data.dat"));
    const QString ours = dir.filePath(QStringLiteral("data/data.dat"));
    // Removed first, so if the script writes nothing the later runs cannot pass on the old file.
    ASSERT_TRUE(QFile::remove(ours));
    QProcess python;
    // Arguments: the stock catalogue, the path to write, and the test password.
    python.start(QStringLiteral("python3"),
                 {QStringLiteral(PELK_SOURCE_DIR "/tests/storage/encrypt_catalogue.py"), stock,
                  ours, QString::fromLatin1(testCataloguePassword())});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();

    const ToolResult rows = run(sql);
    const ToolResult tree = run(search);
    EXPECT_EQ(rows.exitCode, 0) << rows.err.toStdString();
    // The output must be byte for byte what the installation's own catalogue gave.
    EXPECT_EQ(rows.out, expectedRows.out);
    EXPECT_GT(lines(rows.out).size(), 5);
    EXPECT_EQ(tree.exitCode, 0) << tree.err.toStdString();
    EXPECT_EQ(tree.out, expectedTree.out);
    EXPECT_EQ(lines(tree.out).value(0), QStringLiteral("[混凝土]检索结果：共找到3本规范"));

    // run() points at dir's pelk.conf, so the stock catalogue is opened with the configured
    // password and each command must refuse it.
    for (const QString &command : {QStringLiteral("sql"), QStringLiteral("search")}) {
        const QStringList args = command == QLatin1String("sql")
                                     ? QStringList{command, plainDir.path(), "select 1 from books"}
                                     : QStringList{command, plainDir.path(), "--all", "混凝土"};
        const ToolResult refused = run(args);
        EXPECT_EQ(refused.exitCode, 1) << command.toStdString();
        EXPECT_TRUE(refused.err.contains("Error executing SQL")) << refused.err.toStdString();
        EXPECT_TRUE(refused.out.isEmpty()) << command.toStdString();
    }
}

TEST_F(CatalogueTool, FullTextSearchPrintsStandardsAndPageHits)
{
    const ToolResult result = run({"search", dir.path(), "--all", "混凝土"});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(
        lines(result.out),
        QStringList({"[混凝土]检索结果：共找到3本规范", "  GB 50010-2010 混凝土结构设计规范",
                     "    第1页", "    第2页", "  GB 50011-2010 建筑抗震设计规范", "    第1页",
                     "  ", // the page of a standard books lacks
                     "    第1页"}));
}

TEST_F(CatalogueTool, HitsGroupByRunsOfTheSameStandard)
{
    // Pages of standard 5, 7, 5 in storage order give three standard lines.
    const ToolResult result = run({"search", dir.path(), "--any", "强度 锚固"});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    // --any joins the words with OR, as the heading shows.
    EXPECT_EQ(
        lines(result.out),
        QStringList({"[强度 OR 锚固]检索结果：共找到2本规范", "  GB 50010-2010 混凝土结构设计规范",
                     "    第1页", "    第2页", "  GB 50011-2010 建筑抗震设计规范", "    第1页",
                     "  GB 50010-2010 混凝土结构设计规范", "    第3页"}));
}

TEST_F(CatalogueTool, LiteralWordsFindOnlyTheirText)
{
    // The words are split on spaces and joined with AND; the quote and comment markers are matched
    // as text and find one page.
    const ToolResult result = run({"search", dir.path(), "--all", "' or 1=1 --"});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(lines(result.out), QStringList({"[' AND or AND 1=1 AND --]检索结果：共找到1本规范",
                                              "  GB 50011-2010 建筑抗震设计规范", "    第4页"}));
}

TEST_F(CatalogueTool, FieldSearchPrintsMatchingStandards)
{
    // Each --field is an index=text pair; the pairs are joined with AND in the heading.
    const ToolResult result =
        run({"search", dir.path(), "--field", "0=规范", "--field", "2=GB 5001"});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(lines(result.out), QStringList({"[规范 AND GB 5001]检索结果：共找到2本规范",
                                              "  GB 50010-2010 混凝土结构设计规范",
                                              "  GB 50011-2010 建筑抗震设计规范"}));

    // No match still prints the heading, with a count of 0.
    const ToolResult none = run({"search", dir.path(), "--field", "1=没有"});
    EXPECT_EQ(lines(none.out), QStringList({"[没有]检索结果：共找到0本规范"}));
}

TEST_F(CatalogueTool, BadSearchArgumentsAreRefused)
{
    // Each case must exit 1 with a message: no words, only spaces, field index 12, a field without
    // '=', --all together with --field, seven --field options, and an installation path that does
    // not exist.
    const QList<QStringList> cases = {
        {"search", dir.path()},
        {"search", dir.path(), "--all", "  "},
        {"search", dir.path(), "--field", "12=x"},
        {"search", dir.path(), "--field", "x"},
        {"search", dir.path(), "--all", "梁", "--field", "0=x"},
        {"search", dir.path(), "--field", "0=a", "--field", "0=a", "--field", "0=a", "--field",
         "0=a", "--field", "0=a", "--field", "0=a", "--field", "0=a"},
        {"search", dir.filePath("nowhere"), "--all", "梁"},
    };
    for (const QStringList &args : cases) {
        const ToolResult result = run(args);
        EXPECT_EQ(result.exitCode, 1) << args.join(' ').toStdString();
        EXPECT_FALSE(result.err.isEmpty()) << args.join(' ').toStdString();
    }
}

TEST_F(CatalogueTool, GeneratedCatalogueReadsBack)
{
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("data/data.dat"));
    QDir(out.path()).mkpath(QStringLiteral("data"));
    const ToolResult generated =
        run({"generate-catalogue", file, "--books", "12", "--pages", "5", "--nodes", "600",
             "--trees", "3", "--page-chars", "100", "--indexes"});
    ASSERT_EQ(generated.exitCode, 0) << generated.err.toStdString();
    const ToolResult counts = run({"sql", out.path(),
                                   "select (select count(*) from books), (select count(*) from "
                                   "BookContent), (select count(*) from tree), (select count(*) "
                                   "from treenode), (select count(*) from dbinfo)"});
    ASSERT_EQ(counts.exitCode, 0) << counts.err.toStdString();
    // value(1) skips the header line; 12 books of 5 pages give the 60 BookContent rows, and dbinfo
    // holds one row.
    EXPECT_EQ(lines(counts.out).value(1), QStringLiteral("12\t60\t3\t600\t1"));
    const ToolResult children = run({"sql", out.path(),
                                     "select count(*) from treenode where parentid = "
                                     "(select min(ID) from treenode) group by treeid"});
    EXPECT_EQ(lines(children.out).value(1), QStringLiteral("9"));
}

} // namespace
