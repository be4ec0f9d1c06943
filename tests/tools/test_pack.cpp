// pelk-tool pack: an installation packed from a small manifest reads back
// exactly (catalogue rows, documents, branding file), the catalogue is one
// that an old SQLite reads, and bad manifests are refused without leaving
// anything behind.
#include "catalogue/Branding.h"
#include "pdf/MakeTestPdf.h"
#include "pdf/PdfDocument.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace
{

// Builds one tree node for a manifest: the BookID key is added only for a positive id and Nodes
// only for a non-empty list. So node("结构") carries just Name, and the catalogue then shows BookID
// 0 and zero pages for it.
QJsonObject node(const QString &name, int bookId = 0, QJsonArray children = {})
{
    QJsonObject object{{"Name", name}};
    if (bookId > 0)
        object.insert("BookID", bookId);
    if (!children.isEmpty())
        object.insert("Nodes", children);
    return object;
}

// A temporary directory holding the inputs of a small installation and the
// manifest that names them; OUTDIR is out/ inside it.
class PackInputs
{
public:
    // Every input is written beside the manifest inside the temporary directory, so manifest names
    // such as "a.pdf" or "splash" are relative to it. The manifest starts as goodManifest(); a
    // test edits it before pack() writes it out.
    PackInputs()
    {
        conf = writeTestSettings(dir.path());
        // Book 7 gets two pages (one inner list per page) and book 9 gets one. Those counts are
        // what the catalogue test sees: PgEnd 2 and 1, and three BookContent rows.
        pdfA =
            makeTestPdf({{QStringLiteral("1 总则"), QStringLiteral("1.0.1 混凝土结构应安全可靠。")},
                         {QStringLiteral("2 术语"), QStringLiteral("2.0.1 地基 subsoil")}});
        pdfB = makeTestPdf({{QStringLiteral("钢结构焊接"), QStringLiteral("焊缝应饱满。")}});
        defaultPdf = makeTestPdf({{QStringLiteral("文档缺失")}});
        writeFile(path("a.pdf"), pdfA);
        writeFile(path("b.pdf"), pdfB);
        writeFile(path("default.pdf"), defaultPdf);
        writeFile(path("help.chm"), QByteArrayLiteral("ITSF help"));
        QDir(dir.path()).mkpath(QStringLiteral("splash/img"));
        writeFile(path("splash/index.html"), QByteArrayLiteral("<html>欢迎</html>"));
        writeFile(path("splash/img/logo.txt"), QByteArrayLiteral("logo"));
        // A solid 40×30 fill, so after the tool turns the PNG into a bitmap a single pixel and the
        // size are enough to show the picture survived.
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(QColor(10, 90, 160));
        picture.save(path("picture.png"), "PNG");
        manifest = goodManifest();
    }

    QString path(const QString &name) const { return dir.filePath(name); }
    QString outDir() const { return path(QStringLiteral("out")); }

    // bookA spells its keys in capitals and bookB in lower case, and both are accepted. bookB's
    // Path uses backslashes and bookA's uses slashes. The catalogue stores both as "\books\…", and
    // bookB, which gives no DataID, gets 9 (its ID) there.
    static QJsonObject goodManifest()
    {
        QJsonObject bookA{{"ID", 7},
                          {"Name", "混凝土结构构件设计规范"},
                          {"TypeID", 1},
                          {"Num", "GB 59001-2021"},
                          {"BakNum", "J 2101-2021"},
                          {"AltNum", ""},
                          {"ApproveDept", "示例委员会"},
                          {"ChiefDept", "示例协会"},
                          {"ApproveDate", "2021-04-16"},
                          {"StartDate", "2021-10-01"},
                          {"ChiefUnit", "示例研究院"},
                          {"PartUnit", "示例大学"},
                          {"Drafters", "王建国 李晓明"},
                          {"Path", "books/GB59001.pdf"},
                          {"DataID", 1007},
                          {"Pdf", "a.pdf"}};
        // Only the required fields: the others default to empty texts.
        QJsonObject bookB{{"id", 9},
                          {"name", "钢结构焊接技术规程"},
                          {"typeid", 2},
                          {"path", "\\books\\JGJ981.pdf"},
                          {"pdf", "b.pdf"}};
        // Only this chapter states its pages and ImageID. The book nodes instead get PgBegin 1,
        // PgEnd equal to the page count, ImageID 2 and TreeNodeTypeID 1.
        QJsonObject chapter = node(QStringLiteral("2 术语"), 7);
        chapter.insert("PgBegin", 2);
        chapter.insert("PgEnd", 2);
        chapter.insert("ImageID", 3);
        // Branding holds items with surrounding spaces, an empty item and one opening with a
        // quote. The round-trip test expects each back unchanged. Tree 2 has no Nodes and must
        // still get its tree row.
        return QJsonObject{
            {"Branding", QJsonArray{"PELK 标准库", " 主程序版本：1.0 ", "", "\"引号\"开头",
                                    "https://example.org/"}},
            {"PageSize", 1024},
            {"Picture", "picture.png"},
            {"Default", "default.pdf"},
            {"Splash", "splash"},
            {"Help", "help.chm"},
            {"Categories", QJsonArray{QJsonObject{{"id", 1}, {"name", "国家标准"}},
                                      QJsonObject{{"id", 2}, {"name", "行业标准"}}}},
            {"Books", QJsonArray{bookA, bookB}},
            {"Trees",
             QJsonArray{QJsonObject{{"ID", 1},
                                    {"Name", "按专业"},
                                    {"Nodes", QJsonArray{node("结构", 0,
                                                              {node("GB 59001", 7, {chapter}),
                                                               node("JGJ 981", 9)})}}},
                        QJsonObject{{"ID", 2}, {"Name", "空树"}}}}};
    }

    // Serialises the manifest as it stands now, so edits made after construction take effect. Both
    // pack() and the tests that call runTool directly rely on this.
    void writeManifest() const
    {
        writeFile(path("manifest.json"), QJsonDocument(manifest).toJson());
    }

    // --conf comes before the subcommand. The manifest is rewritten on every call, so a second
    // pack sees any edits made since the first.
    ToolResult pack() const
    {
        writeManifest();
        return runTool({QStringLiteral("--conf"), conf, QStringLiteral("pack"),
                        path("manifest.json"), outDir()});
    }

    // Owns every input, out/ and the decrypted catalogue, and removes them when a test ends. conf
    // is the settings file from writeTestSettings; it is used by both pack and decrypt-catalogue,
    // and the installation gets a copy as pelk.conf.
    QTemporaryDir dir;
    QString conf;
    QByteArray pdfA, pdfB, defaultPdf;
    QJsonObject manifest;
};

// The decrypted catalogue of a packed installation.
QString decryptCatalogue(const PackInputs &inputs)
{
    // The plain copy goes into the input directory, not out/. It is a file, so the directory-only
    // listing in the repack test does not see it.
    const QString plain = inputs.path(QStringLiteral("catalogue.db"));
    const ToolResult result =
        runTool({QStringLiteral("--conf"), inputs.conf, QStringLiteral("decrypt-catalogue"),
                 inputs.outDir() + QStringLiteral("/data/data.dat"), plain});
    // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning void.
    EXPECT_EQ(result.exitCode, 0) << result.err.constData();
    return plain;
}

class PackRoundTrip : public testing::Test
{
protected:
    // The assertion stops the test before its body runs when packing fails, so no test queries a
    // catalogue that was never written.
    void SetUp() override
    {
        const ToolResult result = inputs.pack();
        ASSERT_EQ(result.exitCode, 0) << result.err.constData();
        catalogue = decryptCatalogue(inputs);
    }

    PackInputs inputs;
    QString catalogue;
};

// The empty strings in book 9's row are the fields bookB leaves out. Its last column is 9 because
// the catalogue falls back to the book's ID when no DataID is given.
TEST_F(PackRoundTrip, CatalogueHoldsTheManifestsRowsExactly)
{
    EXPECT_EQ(queryRows(catalogue, "select id, name from booktypedict order by id"),
              (QList<QStringList>{{"1", "国家标准"}, {"2", "行业标准"}}));
    EXPECT_EQ(
        queryRows(catalogue, "select * from books order by ID"),
        (QList<QStringList>{{"7", "混凝土结构构件设计规范", "1", "GB 59001-2021", "J 2101-2021", "",
                             "示例委员会", "示例协会", "2021-04-16", "2021-10-01", "示例研究院",
                             "示例大学", "王建国 李晓明", "\\books\\GB59001.pdf", "1007"},
                            {"9", "钢结构焊接技术规程", "2", "", "", "", "", "", "", "", "", "", "",
                             "\\books\\JGJ981.pdf", "9"}}));
    // Worked through the next check: the nodes number depth-first. 结构 is 1, its first child GB
    // 59001 is 2, that child's chapter is 3, then the sibling JGJ 981 is 4. Each ParentID is the
    // number its parent received, and 0 marks a top-level node.
    EXPECT_EQ(queryRows(catalogue, "select ID, Name from tree order by ID"),
              (QList<QStringList>{{"1", "按专业"}, {"2", "空树"}}));
    // Nodes are numbered in document order; a standard opens at page 1 to
    // its last page unless the manifest says otherwise.
    EXPECT_EQ(queryRows(catalogue,
                        "select ID, treeid, ParentID, Name, BookID, PgBegin, PgEnd, ImageID, "
                        "TreeNodeTypeID from treenode order by ID"),
              (QList<QStringList>{{"1", "1", "0", "结构", "0", "0", "0", "0", "0"},
                                  {"2", "1", "1", "GB 59001", "7", "1", "2", "2", "1"},
                                  {"3", "1", "2", "2 术语", "7", "2", "2", "3", "1"},
                                  {"4", "1", "1", "JGJ 981", "9", "1", "1", "2", "1"}}));
}

// Page numbers in the catalogue start at 1, while pageText counts from 0. The expected text comes
// from PdfDocument's own extraction, so the test fixes agreement with MuPDF rather than an exact
// string. The last check shows that text is real content.
TEST_F(PackRoundTrip, BookContentIsMuPdfsTextOfEveryPage)
{
    const QList<QStringList> content =
        queryRows(catalogue, "select BookID, Page, Content from BookContent order by BookID, Page");
    const PdfDocument a = PdfDocument::fromData(inputs.pdfA);
    const PdfDocument b = PdfDocument::fromData(inputs.pdfB);
    ASSERT_EQ(content.size(), 3);
    EXPECT_EQ(content.at(0), (QStringList{"7", "1", a.pageText(0)}));
    EXPECT_EQ(content.at(1), (QStringList{"7", "2", a.pageText(1)}));
    EXPECT_EQ(content.at(2), (QStringList{"9", "1", b.pageText(0)}));
    EXPECT_TRUE(content.at(0).at(2).contains(QStringLiteral("混凝土结构应安全可靠")));
}

// "BM" is the bitmap file signature, so the PNG input was converted rather than copied.
TEST_F(PackRoundTrip, PictureIsStoredAsABitmap)
{
    const QByteArray picture = queryBlob(catalogue, "select picture from dbinfo");
    ASSERT_TRUE(picture.startsWith("BM"));
    QImage image;
    ASSERT_TRUE(image.loadFromData(picture, "BMP"));
    EXPECT_EQ(image.size(), QSize(40, 30));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(10, 90, 160));
}

// The header fields are big-endian. Bytes 16–17 hold the page size: 1024 is 0x04 then 0x00. Bytes
// 18–19 set to 1 mean the legacy rollback journal. Bytes 44–47 hold the schema format number,
// which old engines read only from 1 to 4.
TEST_F(PackRoundTrip, CatalogueIsInTheOldFileFormatAndPassesTheStockShellsCheck)
{
    const QByteArray header = readFile(catalogue).left(100);
    EXPECT_TRUE(header.startsWith(QByteArray("SQLite format 3\0", 16)));
    EXPECT_EQ(header.at(16) << 8 | header.at(17), 1024); // page size
    EXPECT_EQ(header.at(18), 1);                         // write version: no WAL
    EXPECT_EQ(header.at(19), 1);                         // read version
    const int schemaFormat =
        header.at(44) << 24 | header.at(45) << 16 | header.at(46) << 8 | header.at(47);
    EXPECT_GE(schemaFormat, 1);
    EXPECT_LE(schemaFormat, 4);

    // Runs the sqlite3 shell found on PATH, waiting up to 30 seconds. integrity_check prints just
    // "ok" when it finds nothing wrong.
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {catalogue, QStringLiteral("PRAGMA integrity_check;")});
    ASSERT_TRUE(shell.waitForFinished(30000));
    EXPECT_EQ(shell.readAllStandardOutput().trimmed(), QByteArray("ok"));

    // Nothing that needs a newer engine: no WITHOUT ROWID tables, no partial
    // or expression indexes, and the automatic names the old build spells
    // differently never occur.
    for (const QStringList &row : queryRows(catalogue, "select name, sql from sqlite_master")) {
        // Names beginning "sqlite_" are the engine's automatic ones, such as autoindexes. " WHERE
        // " in a schema statement would mark a partial index.
        EXPECT_FALSE(row.at(0).startsWith(QStringLiteral("sqlite_"))) << row.at(0).toStdString();
        EXPECT_FALSE(row.at(1).contains(QStringLiteral("WITHOUT ROWID"), Qt::CaseInsensitive));
        EXPECT_FALSE(row.at(1).contains(QStringLiteral(" WHERE "), Qt::CaseInsensitive));
    }
}

// Each document lands under data/ at its catalogue Path, with backslashes taken as directory
// separators. The Default document becomes data/default. The final check shows the stored bytes
// are enciphered and not a plain copy.
TEST_F(PackRoundTrip, DocumentsDecipherToTheOriginalPdfs)
{
    const QString data = inputs.outDir() + QStringLiteral("/data/");
    EXPECT_EQ(decipher(readFile(data + QStringLiteral("books/GB59001.pdf"))), inputs.pdfA);
    EXPECT_EQ(decipher(readFile(data + QStringLiteral("books/JGJ981.pdf"))), inputs.pdfB);
    EXPECT_EQ(decipher(readFile(data + QStringLiteral("default"))), inputs.defaultPdf);
    EXPECT_NE(readFile(data + QStringLiteral("books/GB59001.pdf")), inputs.pdfA);
}

// The branding items are read back from fibr.dll with the test document key, in order and with
// spaces and empty items intact.
TEST_F(PackRoundTrip, BrandingFileReadsBackItemForItem)
{
    EXPECT_EQ(readBrandingFile(inputs.outDir() + QStringLiteral("/fibr.dll"), testDocumentKey()),
              (QStringList{"PELK 标准库", " 主程序版本：1.0 ", "", "\"引号\"开头",
                           "https://example.org/"}));
}

// The splash directory is copied with its subdirectories, and the help file is renamed pelk.chm.
TEST_F(PackRoundTrip, SettingsStartPageAndHelpAreCopied)
{
    const QString out = inputs.outDir();
    EXPECT_EQ(readFile(out + QStringLiteral("/pelk.conf")), readFile(inputs.conf));
    EXPECT_EQ(readFile(out + QStringLiteral("/splash/index.html")),
              readFile(inputs.path("splash/index.html")));
    EXPECT_EQ(readFile(out + QStringLiteral("/splash/img/logo.txt")), QByteArray("logo"));
    EXPECT_EQ(readFile(out + QStringLiteral("/pelk.chm")), QByteArray("ITSF help"));
}

// PageSize picks the catalogue's page size. The content count shows a different size loses no
// rows.
TEST(Pack, SelectablePageSize)
{
    PackInputs inputs;
    inputs.manifest.insert("PageSize", 4096);
    ASSERT_EQ(inputs.pack().exitCode, 0);
    const QString catalogue = decryptCatalogue(inputs);
    const QByteArray header = readFile(catalogue);
    // 4096 is 0x10 then 0x00. The cast keeps a low byte of 0x80 or more from sign-extending into
    // the high byte.
    EXPECT_EQ(header.at(16) << 8 | static_cast<unsigned char>(header.at(17)), 4096);
    EXPECT_EQ(queryRows(catalogue, "select count(*) from BookContent"),
              (QList<QStringList>{{"3"}}));
}

// A file pack did not make at the top of out/ (pelk) survives a repack. Under data/books only the
// manifest's documents remain: stale.pdf and the dropped book's file go.
TEST(Pack, RepacksIntoAnExistingInstallationKeepingItsOtherFiles)
{
    PackInputs inputs;
    ASSERT_EQ(inputs.pack().exitCode, 0);
    const QString out = inputs.outDir();
    writeFile(out + QStringLiteral("/pelk"), QByteArrayLiteral("the reader"));
    writeFile(out + QStringLiteral("/data/books/stale.pdf"), QByteArrayLiteral("old"));

    // The Trees go too, since the 按专业 tree names book 9. Leaving it in would be refused as a node
    // naming a missing book.
    QJsonArray books = inputs.manifest.value("Books").toArray();
    books.removeLast();
    inputs.manifest.insert("Books", books);
    inputs.manifest.insert("Trees", QJsonArray{});
    const ToolResult result = inputs.pack();
    ASSERT_EQ(result.exitCode, 0) << result.err.constData();

    EXPECT_EQ(readFile(out + QStringLiteral("/pelk")), QByteArray("the reader"));
    EXPECT_FALSE(QFile::exists(out + QStringLiteral("/data/books/stale.pdf")));
    EXPECT_FALSE(QFile::exists(out + QStringLiteral("/data/books/JGJ981.pdf")));
    EXPECT_EQ(queryRows(decryptCatalogue(inputs), "select count(*) from books"),
              (QList<QStringList>{{"1"}}));
    // No staging or backup directory is left beside the installation.
    EXPECT_EQ(QDir(inputs.dir.path()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"out", "splash"}));
}

// A bad manifest, the text the message must contain, and how to make it.
struct BadManifest {
    // name becomes the gtest parameter name through the generator in INSTANTIATE_TEST_SUITE_P, so
    // it may hold only letters, digits and underscores. message is a substring the tool's stderr
    // must contain.
    const char *name;
    const char *message;
    std::function<void(PackInputs &)> spoil;
};

// QJsonArray and QJsonObject hand back copies, so the edited book has to be written back through
// each level. Always edits book 7.
void editFirstBook(PackInputs &inputs, const std::function<void(QJsonObject &)> &edit)
{
    QJsonArray books = inputs.manifest.value("Books").toArray();
    QJsonObject book = books.first().toObject();
    edit(book);
    books.replace(0, book);
    inputs.manifest.insert("Books", books);
}

// The node joins the top level of the first tree, beside 结构, and gets the next number after the
// existing four.
void addNodeToFirstTree(PackInputs &inputs, const QJsonObject &extra)
{
    QJsonArray trees = inputs.manifest.value("Trees").toArray();
    QJsonObject tree = trees.first().toObject();
    QJsonArray nodes = tree.value("Nodes").toArray();
    nodes.append(extra);
    tree.insert("Nodes", nodes);
    trees.replace(0, tree);
    inputs.manifest.insert("Trees", trees);
}

const BadManifest badManifests[] = {
    {"MissingPdf", "a.pdf", [](PackInputs &in) { QFile::remove(in.path("a.pdf")); }},
    // Sparse: refused by its size before it is read.
    {"PdfBeyondTheFileCiphersLimit", "is too large",
     [](PackInputs &in) { writeSparseFile(in.path("a.pdf"), qint64(3) << 30); }},
    {"PdfMuPdfCannotOpen", "not a PDF that MuPDF can read",
     [](PackInputs &in) { writeFile(in.path("b.pdf"), "%PDF-1.4 broken"); }},
    {"DuplicateBookId", "duplicate book ID 7",
     [](PackInputs &in) {
         // bookB spells its key "id", so inserting "id" replaces its 9 with bookA's 7. Inserting
         // "ID" would not replace that key.
         QJsonArray books = in.manifest.value("Books").toArray();
         QJsonObject second = books.at(1).toObject();
         second.insert("id", 7);
         books.replace(1, second);
         in.manifest.insert("Books", books);
     }},
    {"NodeNamesAMissingBook", "BookID 5 names no book",
     [](PackInputs &in) { addNodeToFirstTree(in, node(QStringLiteral("缺失"), 5)); }},
    {"NodePagesBeyondTheBook", "not within the 1 pages of book 9",
     [](PackInputs &in) {
         // Book 9 has one page, so PgBegin 2 lies beyond it. The message reports that page count.
         QJsonObject extra = node(QStringLiteral("超页"), 9);
         extra.insert("PgBegin", 2);
         addNodeToFirstTree(in, extra);
     }},
    {"TypeIdNamesNoCategory", "TypeID 3 names no category",
     [](PackInputs &in) { editFirstBook(in, [](QJsonObject &b) { b.insert("TypeID", 3); }); }},
    {"MisspeltField", "unknown field \"Nmae\"",
     [](PackInputs &in) { editFirstBook(in, [](QJsonObject &b) { b.insert("Nmae", "x"); }); }},
    {"PathClimbsOut", "is not a relative path",
     [](PackInputs &in) {
         // A leading ".." would place the document outside data/.
         editFirstBook(in, [](QJsonObject &b) { b.insert("Path", "..\\x.pdf"); });
     }},
    {"PathUsedTwice", "is used by another book",
     [](PackInputs &in) {
         // This path differs from bookB's "\books\JGJ981.pdf" only in case and the leading
         // separator, and it still counts as the same file.
         editFirstBook(in, [](QJsonObject &b) { b.insert("Path", "BOOKS\\jgj981.PDF"); });
     }},
    {"PageSizeNotAPowerOfTwo", "page size 1000",
     [](PackInputs &in) { in.manifest.insert("PageSize", 1000); }},
    {"BrandingBeyondGbk", "has characters GBK cannot hold",
     [](PackInputs &in) {
         // U+1F600 lies outside GBK, the encoding the branding file is written in.
         in.manifest.insert("Branding", QJsonArray{QStringLiteral("标准库 \U0001F600")});
     }},
    {"PictureNotAnImage", "is not an image",
     [](PackInputs &in) { writeFile(in.path("picture.png"), "not a picture"); }},
    {"NoBooks", "no books",
     [](PackInputs &in) {
         // Trees are emptied as well, so the refusal is for having no books and not for nodes
         // naming missing ones.
         in.manifest.insert("Books", QJsonArray{});
         in.manifest.insert("Trees", QJsonArray{});
     }},
};

class PackRefuses : public testing::TestWithParam<BadManifest>
{
};

// Besides the message and exit code 1, a refusal must create no out/ and leave no hidden entry
// beside it. A staging directory whose name starts with a dot would show up here.
TEST_P(PackRefuses, WithAMessageNamingTheItemAndNothingLeftBehind)
{
    PackInputs inputs;
    GetParam().spoil(inputs);
    const ToolResult result = inputs.pack();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(QString::fromUtf8(result.err).contains(QString::fromUtf8(GetParam().message)))
        << result.err.constData();
    EXPECT_FALSE(QFileInfo::exists(inputs.outDir()));
    for (const QString &entry :
         QDir(inputs.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        EXPECT_FALSE(entry.startsWith(QLatin1Char('.'))) << "left behind: " << entry.toStdString();
}

INSTANTIATE_TEST_SUITE_P(BadManifests, PackRefuses, testing::ValuesIn(badManifests),
                         [](const testing::TestParamInfo<BadManifest> &info) {
                             return info.param.name;
                         });

// The broken text is written directly and the tool is run without pack(), because pack() would
// overwrite it with the valid manifest.
TEST(Pack, MalformedJsonIsRefused)
{
    PackInputs inputs;
    writeFile(inputs.path("manifest.json"), "{ \"Books\": [ ");
    const ToolResult result =
        runTool({QStringLiteral("--conf"), inputs.conf, QStringLiteral("pack"),
                 inputs.path("manifest.json"), inputs.outDir()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains("malformed JSON")) << result.err.constData();
    EXPECT_FALSE(QFileInfo::exists(inputs.outDir()));
}

// Two failing cases: an out path that is an existing file, and one beneath that file. The error
// must name the path, and the file must keep its contents.
TEST(Pack, UnwritableOutDirIsRefused)
{
    PackInputs inputs;
    inputs.writeManifest();
    writeFile(inputs.path("file"), "a file, not a directory");
    for (const QString &outDir : {inputs.path("file"), inputs.path("file/out")}) {
        const ToolResult result =
            runTool({QStringLiteral("--conf"), inputs.conf, QStringLiteral("pack"),
                     inputs.path("manifest.json"), outDir});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(QString::fromUtf8(result.err).contains(outDir)) << result.err.constData();
    }
    EXPECT_EQ(readFile(inputs.path("file")), QByteArray("a file, not a directory"));
}

// With b.pdf gone the second pack fails. The catalogue and the book file from the first pack must
// still be in place, so nothing in out/ changes before every input has passed.
TEST(Pack, AFailedRepackLeavesTheInstallationAsItWas)
{
    PackInputs inputs;
    ASSERT_EQ(inputs.pack().exitCode, 0);
    const QByteArray catalogue = readFile(inputs.outDir() + QStringLiteral("/data/data.dat"));
    QFile::remove(inputs.path("b.pdf"));
    EXPECT_EQ(inputs.pack().exitCode, 1);
    EXPECT_EQ(readFile(inputs.outDir() + QStringLiteral("/data/data.dat")), catalogue);
    EXPECT_TRUE(QFile::exists(inputs.outDir() + QStringLiteral("/data/books/JGJ981.pdf")));
}

} // namespace
