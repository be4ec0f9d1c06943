// The catalogue file as it may come from elsewhere: damaged or crafted
// headers, stray files of the engine beside it, a file changed while the
// reader has it open, failures inside the engine's callbacks. The reader
// answers or refuses with its wrapper's error, and never creates, changes or
// removes a file of the installation.
#include "catalogue/Catalogue.h"
#include "catalogue/Database.h"
#include "catalogue/SampleCatalogue.h"
#include "catalogue/SearchConditions.h"
#include "catalogue/TreeProvider.h"
#include "platform/FaultInjection.h"
#include "support/TestSupport.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <nettle/arcfour.h>
#include <nettle/sha1.h>
#include <new>
#include <sqlite3.h>

namespace
{

// Every file under a directory with its bytes and permissions.
QMap<QString, QByteArray> snapshot(const QString &dir)
{
    // Keys are paths relative to dir with their leading slash kept, so snapshots of one directory
    // taken at different times compare entry by entry; for example "/tmp/x/data/data.dat" under
    // "/tmp/x" becomes "/data/data.dat".
    QMap<QString, QByteArray> files;
    // Hidden and system entries are listed too, so a companion file that appears or vanishes
    // beside the catalogue shows up as a difference.
    QDirIterator entries(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString entry = entries.next();
        const QFileInfo info(entry);
        // Each value is the permission bits as a decimal number and a colon, followed by the bytes
        // for plain files only; directories carry just their permissions, so a change of mode or
        // content, or an added or removed entry, alters the map, while timestamps do not.
        QByteArray state = QByteArray::number(int(info.permissions())) + ':';
        if (info.isFile())
            state += readFile(entry);
        files.insert(entry.mid(dir.size()), state);
    }
    return files;
}

// XORs the stored bytes at offset 18 and 19 of an encrypted catalogue so
// that the plain header says 2 there: the write-ahead-log format.
void flagAsWriteAheadLog(const QString &file)
{
    const QByteArray password = testCataloguePassword();
    sha1_ctx sha;
    sha1_init(&sha);
    sha1_update(&sha, std::size_t(password.size()),
                reinterpret_cast<const std::uint8_t *>(password.constData()));
    std::uint8_t digest[SHA1_DIGEST_SIZE];
    sha1_digest(&sha, sizeof digest, digest);
    arcfour_ctx rc4;
    // The key is the first 16 of the 20 SHA-1 bytes of the password.
    arcfour_set_key(&rc4, 16, digest);
    // Zero-filled so that encrypting it in place yields the bare keystream; 20 bytes reach offset
    // 19.
    std::uint8_t keystream[20] = {};
    arcfour_crypt(&rc4, sizeof keystream, keystream, keystream);

    QByteArray bytes = readFile(file);
    for (int offset : {18, 19}) {
        // The helper takes each stored byte to be the plain byte XOR the keystream byte at the
        // same offset, so one XOR recovers the plain value and another XOR encrypts the new value
        // 2.
        const std::uint8_t plain = std::uint8_t(bytes[offset]) ^ keystream[offset];
        // Fails and returns before writing if either offset does not decrypt to 1, so the file is
        // written only after both bytes have been checked.
        ASSERT_EQ(plain, 1) << "the fixture is not in rollback-journal mode";
        bytes[offset] = char(2 ^ keystream[offset]);
    }
    writeFile(file, bytes);
}

// What the reader shows of the sample catalogue: the trees, the first level
// of each, a record, a full-text and a catalogue search.
QStringList readLikeTheReader(Catalogue &catalogue)
{
    QStringList seen;
    TreeProvider &trees = *catalogue.treeProvider();
    for (const TreeRecord &tree : trees.trees()) {
        seen << tree.Name;
        // Parent ID 0 asks for the first level of each tree only.
        for (const TreeNodeRecord &node : trees.treeNodes(tree.ID, 0))
            seen << node.Name;
    }
    // One full-text condition feeds both the page search and the book count.
    const SqlCondition words = buildFullTextSearch(QStringLiteral("混凝土"), {})->condition;
    for (const ContentHit &page : trees.searchContent(words))
        seen << QString::number(page.BookID) + QLatin1Char('/') + QString::number(page.Page);
    seen << QString::number(trees.countContentBooks(words));
    const SqlCondition fields =
        buildCatalogueSearch({FieldRow{0, QStringLiteral("规范")}})->condition;
    seen << QString::number(trees.countBooks(fields));
    // The picture's width joins the list, so the comparison also covers loading the picture.
    seen << QString::number(catalogue.loadPicture().width());
    // Entries come in the fixed order of the calls above, so two lists compare equal only when
    // every answer and its place match.
    return seen;
}

QStringList soundAnswers()
{
    // Builds a fresh untouched installation on each call; its answers are the baseline every
    // damaged or crowded installation must reproduce.
    QTemporaryDir dir;
    makeInstallation(dir.path(), testCataloguePassword());
    Catalogue catalogue(dir.path(), testCataloguePassword());
    return readLikeTheReader(catalogue);
}

TEST(CatalogueFile, FlaggedAsWriteAheadLogReadsLikeTheSoundOneAndLeavesTheInstallationAlone)
{
    QTemporaryDir dir;
    // The last argument runs on the data directory after data.dat exists, since
    // flagAsWriteAheadLog reads and checks it before rewriting.
    makeInstallation(dir.path(), testCataloguePassword(), fillSampleCatalogue,
                     [](const QString &data) { flagAsWriteAheadLog(data + "/data.dat"); });
    // Taken once the installation is complete, so only what the reader does can make a later
    // snapshot differ.
    const auto before = snapshot(dir.path());
    {
        Catalogue catalogue(dir.path(), testCataloguePassword());
        EXPECT_EQ(readLikeTheReader(catalogue), soundAnswers());
        // Checked inside the scope as well, so a file created while the connection is open and
        // removed on close is still caught.
        EXPECT_EQ(snapshot(dir.path()), before) << "while open";
    }
    EXPECT_EQ(snapshot(dir.path()), before);
}

struct StrayCase {
    const char *suffix;
    QByteArray bytes;
};

// Gives gtest a short description of each parameter for its output instead of the raw bytes.
void PrintTo(const StrayCase &stray, std::ostream *out)
{
    *out << stray.suffix << " of " << stray.bytes.size() << " bytes";
}

class StrayFileBesideTheCatalogue : public ::testing::TestWithParam<StrayCase>
{
};

// Journals and logs a copy from another machine can leave: with a header
// the engine would take as a hot journal or a log to replay, or just bytes.
TEST_P(StrayFileBesideTheCatalogue, IsNeitherReadNorRemoved)
{
    const StrayCase &stray = GetParam();
    QTemporaryDir dir;
    makeInstallation(dir.path(), testCataloguePassword(), fillSampleCatalogue,
                     [&stray](const QString &data) {
                         // Written beside data.dat; the suffix alone names which companion file it
                         // is.
                         writeFile(data + "/data.dat" + stray.suffix, stray.bytes);
                     });
    const auto before = snapshot(dir.path());
    {
        Catalogue catalogue(dir.path(), testCataloguePassword());
        EXPECT_EQ(readLikeTheReader(catalogue), soundAnswers());
    }
    EXPECT_EQ(snapshot(dir.path()), before);
}

// Eight fixed bytes then 504 filler bytes, 512 in all; the second journal case uses 100 bytes of
// 'x' with no such header.
const QByteArray kJournalHeader = QByteArray::fromHex("d9d505f920a163d7") + QByteArray(504, '\1');
// Eight fixed bytes then 4000 bytes of 0x07; the same constant also sits beside the emptied file
// in the test below.
const QByteArray kWalHeader = QByteArray::fromHex("377f0682002de218") + QByteArray(4000, '\7');

INSTANTIATE_TEST_SUITE_P(Files, StrayFileBesideTheCatalogue,
                         ::testing::Values(StrayCase{"-journal", kJournalHeader},
                                           StrayCase{"-journal", QByteArray(100, 'x')},
                                           StrayCase{"-wal", kWalHeader},
                                           StrayCase{"-shm", QByteArray(32768, '\3')}),
                         [](const ::testing::TestParamInfo<StrayCase> &info) {
                             // suffix + 1 skips the leading dash, and the index keeps the two
                             // journal cases apart, since gtest needs distinct names: journal_0,
                             // journal_1, wal_2, shm_3.
                             return std::string(info.param.suffix + 1) + "_" +
                                    std::to_string(info.index);
                         });

TEST(CatalogueFile, EmptyFileWithALogBesideIsAQueryErrorAndTheLogStays)
{
    QTemporaryDir dir;
    makeInstallation(dir.path(), testCataloguePassword(), fillSampleCatalogue,
                     [](const QString &data) {
                         writeFile(data + "/data.dat", {});
                         writeFile(data + "/data.dat-wal", kWalHeader);
                     });
    const auto before = snapshot(dir.path());
    {
        // Constructing the catalogue stands outside EXPECT_THROW, so it must succeed; the error
        // may appear only at the first query.
        Catalogue catalogue(dir.path(), testCataloguePassword());
        EXPECT_THROW(catalogue.treeProvider()->trees(), DatabaseError);
    }
    // After closing, the log is still there byte for byte: neither replayed into data.dat nor
    // removed.
    EXPECT_EQ(snapshot(dir.path()), before);
}

// The tree builder reads the trees' and nodes' columns by name; "select *"
// on a damaged table may not give them.
TEST(CatalogueFile, TreeTablesWithoutTheColumnsTheBuilderReadsAreQueryErrors)
{
    QTemporaryDir dir;
    // This overload fills the plain database with the given function, so the tables hold only the
    // columns listed here; tree has Key where the builder reads ID.
    makeInstallation(dir.path(), testCataloguePassword(), [](sqlite3 *db) {
        execSql(db, "create table tree(Key integer, Name text);"
                    "create table treenode(ID integer, treeid integer, ParentID integer,"
                    " Name text, BookID integer);"
                    "insert into tree values(1, 'a');"
                    "insert into treenode values(1, 1, 0, 'n', 0);");
    });
    Catalogue catalogue(dir.path(), testCataloguePassword());
    for (const auto &query : {std::function([&] { catalogue.treeProvider()->trees(); }),
                              std::function([&] { catalogue.treeProvider()->treeNodes(1, 0); })}) {
        try {
            query();
            // ADD_FAILURE rather than FAIL, so a query that does not throw still lets the loop try
            // the other one.
            ADD_FAILURE() << "no error";
        } catch (const DatabaseError &error) {
            // what() is the wrapper's fixed text; the engine's own message is in detail().
            EXPECT_STREQ(error.what(), "Error executing SQL");
            EXPECT_TRUE(error.detail().contains(QLatin1String("has no column")))
                << error.detail().toStdString();
        }
    }
    // Tree 2 has no rows, so the builder reads no missing column and the call returns an empty
    // list: the error comes only when a row is read.
    EXPECT_EQ(catalogue.treeProvider()->treeNodes(2, 0).size(), 0) << "no rows, no columns";
}

// ---- A file changed while the reader has it open ----

class ChangedWhileOpen : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        // Skipped where installations are read-only, since the test writes into the catalogue
        // file.
        if (readOnlyInstallations())
            GTEST_SKIP() << "the test changes the catalogue file";
    }
};

TEST_P(ChangedWhileOpen, NextStatementIsAQueryError)
{
    QTemporaryDir dir;
    makeInstallation(dir.path(), testCataloguePassword());
    const QString file = dir.filePath(QStringLiteral("data/data.dat"));
    // Kept only for its size, from which the truncated length is derived.
    const QByteArray stored = readFile(file);
    Catalogue catalogue(dir.path(), testCataloguePassword());
    // This first query makes the catalogue read the file before it changes, so the engine holds
    // state from the old bytes.
    ASSERT_GT(catalogue.treeProvider()->trees().size(), 0);

    const QString change = QString::fromLatin1(GetParam());
    QFile target(file);
    ASSERT_TRUE(target.open(QIODevice::ReadWrite));
    // "truncated" cuts the file to a third of its stored size, "emptied" to zero bytes, and any
    // other value overwrites four bytes at offset 24 keeping the size.
    if (change == QLatin1String("truncated"))
        ASSERT_TRUE(target.resize(stored.size() / 3));
    else if (change == QLatin1String("emptied"))
        ASSERT_TRUE(target.resize(0));
    else // rewritten in place: the same size, another change counter
        ASSERT_TRUE(target.seek(24) && target.write("\xff\xfe\xfd\xfc", 4) == 4);
    // Closed before the next query so the change is complete when the catalogue reads again.
    target.close();

    try {
        readLikeTheReader(catalogue);
        // FAIL returns from the test, so the check below runs only after an error was raised.
        FAIL() << "no error";
    } catch (const DatabaseError &error) {
        EXPECT_STREQ(error.what(), "Error executing SQL");
        EXPECT_FALSE(error.detail().isEmpty());
    }
    // Every later statement fails as well: the engine may hold old pages.
    EXPECT_THROW(catalogue.treeProvider()->trees(), DatabaseError);
}

INSTANTIATE_TEST_SUITE_P(Ways, ChangedWhileOpen,
                         ::testing::Values("truncated", "emptied", "rewritten"));

// ---- Failures inside the engine's callbacks ----

struct CallbackFault {
    const char *name;
    FaultPoint point;
    bool outOfMemory; // bad_alloc, else another exception
    const char *detail;
};

void PrintTo(const CallbackFault &fault, std::ostream *out)
{
    *out << fault.name;
}

// Set by each test before the hook is installed and read by throwAtFaultPoint on every call.
FaultPoint g_faultAt;
bool g_faultIsOutOfMemory;

void throwAtFaultPoint(FaultPoint point)
{
    // The hook is called at every fault point; it throws only at the one the running case chose.
    if (point != g_faultAt)
        return;
    if (g_faultIsOutOfMemory)
        throw std::bad_alloc();
    throw std::runtime_error("injected failure");
}

class FailingCallback : public ::testing::TestWithParam<CallbackFault>
{
protected:
    // Clears the hook even when an assertion ends the test early, so a later test never runs with
    // the throwing hook in place.
    void TearDown() override { setFaultHookForTesting(nullptr); }
};

TEST_P(FailingCallback, FailsTheStatementWithTheEnginesError)
{
    const CallbackFault &fault = GetParam();
    QTemporaryDir dir;
    makeInstallation(dir.path(), testCataloguePassword());
    Catalogue catalogue(dir.path(), testCataloguePassword());
    // For the Like cases the tree query runs before the hook is installed, and afterwards the same
    // connection must answer the search again.
    if (fault.point == FaultPoint::Like) {
        ASSERT_GT(catalogue.treeProvider()->trees().size(), 0); // reads the file first
    }

    g_faultAt = fault.point;
    g_faultIsOutOfMemory = fault.outOfMemory;
    setFaultHookForTesting(throwAtFaultPoint);
    const SqlCondition words = buildFullTextSearch(QStringLiteral("混凝土"), {})->condition;
    try {
        // A threshold of 0 leaves the search unsplit, as the split counter in the test below
        // shows.
        catalogue.treeProvider()->setSplitThreshold(0);
        catalogue.treeProvider()->searchContent(words);
        FAIL() << "no error";
    } catch (const DatabaseError &error) {
        EXPECT_STREQ(error.what(), "Error executing SQL");
        // bad_alloc gives "out of memory" at every point; another exception gives "I/O error"
        // inside the codec and its own text "injected failure" inside LIKE.
        EXPECT_TRUE(error.detail().contains(QLatin1String(fault.detail)))
            << error.detail().toStdString();
    }
    // Removed before the recovery check so the second search runs without faults.
    setFaultHookForTesting(nullptr);
    if (fault.point == FaultPoint::Like) {
        EXPECT_GT(catalogue.treeProvider()->searchContent(words).size(), 0)
            << "the connection stays usable";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Points, FailingCallback,
    ::testing::Values(
        CallbackFault{"ViewOutOfMemory", FaultPoint::CodecView, true, "out of memory"},
        CallbackFault{"ViewOtherError", FaultPoint::CodecView, false, "I/O error"},
        CallbackFault{"ReadOutOfMemory", FaultPoint::CodecRead, true, "out of memory"},
        CallbackFault{"ReadOtherError", FaultPoint::CodecRead, false, "I/O error"},
        CallbackFault{"LikeOutOfMemory", FaultPoint::Like, true, "out of memory"},
        CallbackFault{"LikeOtherError", FaultPoint::Like, false, "injected failure"}),
    [](const ::testing::TestParamInfo<CallbackFault> &info) { return info.param.name; });

// ---- The search split at any rowids ----

TEST(ContentParts, SplitCorrectlyAtTheExtremesOfTheRowids)
{
    QTemporaryDir dir;
    makeInstallation(dir.path(), testCataloguePassword(), [](sqlite3 *db) {
        // Rowids sit at the 64-bit minimum and maximum and around zero; the row at -5 holds other
        // text, so five of the six rows match.
        execSql(db, "create table books(ID integer primary key, Name text);"
                    "create table BookContent(BookID integer, Page integer, Content text);"
                    "insert into books values(1,'一'),(2,'二');"
                    "insert into BookContent(rowid, BookID, Page, Content) values"
                    "(-9223372036854775808, 1, 1, '混凝土'), (-5, 1, 2, '钢筋'),"
                    "(-1, 1, 3, '混凝土'), (0, 2, 1, '混凝土'), (1, 2, 2, '混凝土'),"
                    "(9223372036854775807, 2, 3, '混凝土');");
    });
    Catalogue catalogue(dir.path(), testCataloguePassword());
    TreeProvider &trees = *catalogue.treeProvider();
    const SqlCondition words = buildFullTextSearch(QStringLiteral("混凝土"), {})->condition;

    trees.setSplitThreshold(0);
    QStringList whole;
    for (const ContentHit &page : trees.searchContent(words))
        whole << QString::number(page.BookID) + QLatin1Char('/') + QString::number(page.Page);
    // All five matching rows, both extreme rowids included, in this order.
    ASSERT_EQ(whole, (QStringList{"1/1", "1/3", "2/1", "2/2", "2/3"}));
    EXPECT_EQ(trees.fastPathCounts().searchesSplit, 0);

    // Threshold 1 forces this few-row table to split, which the counter below confirms.
    trees.setSplitThreshold(1);
    QStringList parts;
    for (const ContentHit &page : trees.searchContent(words))
        parts << QString::number(page.BookID) + QLatin1Char('/') + QString::number(page.Page);
    EXPECT_EQ(trees.fastPathCounts().searchesSplit, 1) << "the split ran";
    // The split search must give the same pages in the same order as the whole one.
    EXPECT_EQ(parts, whole);

    // More parts than cores, some of them empty, cuts far from any row.
    for (const int count : {3, 4, 7}) {
        trees.setSplitParts(count);
        QStringList more;
        for (const ContentHit &page : trees.searchContent(words))
            more << QString::number(page.BookID) + QLatin1Char('/') + QString::number(page.Page);
        EXPECT_EQ(more, whole) << count << " parts";
    }
    // One split at threshold 1 plus one per loop pass, 1 + 3 = 4, since the threshold stays 1
    // throughout.
    EXPECT_EQ(trees.fastPathCounts().searchesSplit, 4);
}

} // namespace
