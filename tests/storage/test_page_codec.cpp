// The catalogue's page encryption: the VFS shim that reads it on the stock
// engine, the original engine's stored names, and the whole-file
// conversions of pelk-tool.
#include "CatalogueFixtures.h"

#include "storage/PageCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace
{

const QByteArray kPassword = testCataloguePassword();

// Statements whose answers through the shim must equal the stock engine's
// on the plain file. The lookups by Num and code go through the automatic
// indexes of the UNIQUE column and of the TEXT PRIMARY KEY.
const char *const kQueries[] = {
    "SELECT ID, Num, Name FROM books WHERE Num = 'GB 79190'",
    "SELECT count(*) FROM books WHERE Num BETWEEN 'GB 10000' AND 'GB 30000'",
    "SELECT Num FROM books WHERE Num > 'GB 99000' ORDER BY Num",
    "SELECT label FROM codes WHERE code = 'C0111'",
    "SELECT code FROM codes WHERE code LIKE 'C09%' ORDER BY code",
    "SELECT id, msg FROM log ORDER BY id DESC LIMIT 3",
    "SELECT count(*), sum(length(Content)) FROM BookContent WHERE Content LIKE '%钢筋%'",
    "SELECT BookID, Page FROM BookContent WHERE Content LIKE '%第599条%'",
    "SELECT length(picture), hex(substr(picture, 2990)) FROM dbinfo",
    "PRAGMA integrity_check",
};

// Which automatic index a lookup must use, by the name the engine knows it by.
const std::pair<const char *, const char *> kIndexedLookups[] = {
    {"SELECT Name FROM books WHERE Num = 'GB 79190'", "USING INDEX sqlite_autoindex_books_1"},
    {"SELECT label FROM codes WHERE code = 'C0111'", "USING INDEX sqlite_autoindex_codes_1"},
};

std::string queryPlan(sqlite3 *db, const std::string &sql)
{
    return query(db, "EXPLAIN QUERY PLAN " + sql).text;
}

// Encrypts with the python script that shares no code with the reader.
void encryptIndependently(const QString &plain, const QString &out, const QByteArray &password)
{
    QProcess process;
    process.start(QStringLiteral("python3"),
                  {QStringLiteral(PELK_SOURCE_DIR "/tests/storage/encrypt_catalogue.py"),
                   plain, out, QString::fromLatin1(password)});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        throw std::runtime_error("encrypt_catalogue.py failed: " +
                                 process.readAllStandardError().toStdString());
}

class PageCodecTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // The small catalogue at a page size, plain, built once per test.
    QString plainCatalogue(int pageSize)
    {
        const QString file = path(QStringLiteral("plain-%1.db").arg(pageSize));
        if (!QFile::exists(file))
            buildCatalogue(file, pageSize);
        return file;
    }

    // The same catalogue under the original engine's names, not encrypted.
    QString originalNamesCatalogue(int pageSize)
    {
        const QString file = path(QStringLiteral("original-%1.db").arg(pageSize));
        if (!QFile::exists(file)) {
            QFile::copy(plainCatalogue(pageSize), file);
            renameToOriginalNames(file);
        }
        return file;
    }

    QString encrypted(const QString &plain)
    {
        const QString file = plain + QStringLiteral(".enc");
        encryptCatalogueFile(plain, file, kPassword);
        return file;
    }

    // The answers of the stock engine on the plain file.
    std::vector<Answer> referenceAnswers(int pageSize)
    {
        Db db = openPlain(plainCatalogue(pageSize));
        std::vector<Answer> answers;
        for (const char *sql : kQueries)
            answers.push_back(query(db.get(), sql));
        return answers;
    }

    void expectSameAnswers(sqlite3 *db, int pageSize)
    {
        const std::vector<Answer> reference = referenceAnswers(pageSize);
        for (std::size_t i = 0; i < std::size(kQueries); ++i) {
            const Answer answer = query(db, kQueries[i]);
            EXPECT_EQ(answer.rc, SQLITE_OK) << kQueries[i] << ": " << answer.text;
            EXPECT_EQ(answer.text, reference[i].text) << kQueries[i];
            EXPECT_FALSE(answer.text.empty()) << kQueries[i];
        }
        for (const auto &[sql, index] : kIndexedLookups)
            EXPECT_NE(queryPlan(db, sql).find(index), std::string::npos) << sql;
    }

    QTemporaryDir m_dir;
};

// ---- Reading through the shim ----

enum class Names { Stock, Original };
enum class Encryptor { Ours, Independent };

struct ReadCase {
    int pageSize;
    Names names;
    Encryptor encryptor;
};

void PrintTo(const ReadCase &c, std::ostream *os)
{
    *os << c.pageSize << (c.names == Names::Original ? " original names" : " stock names")
        << (c.encryptor == Encryptor::Ours ? ", ours" : ", independent");
}

class ReadsCatalogue : public PageCodecTest, public ::testing::WithParamInterface<ReadCase>
{
};

TEST_P(ReadsCatalogue, AnswersLikeThePlainFile)
{
    const ReadCase c = GetParam();
    const QString plain = c.names == Names::Original ? originalNamesCatalogue(c.pageSize)
                                                     : plainCatalogue(c.pageSize);
    QString file = plain + QStringLiteral(".enc");
    if (c.encryptor == Encryptor::Ours)
        encryptCatalogueFile(plain, file, kPassword);
    else
        encryptIndependently(plain, file, kPassword);

    Db db = openCatalogue(file, &kPassword);
    expectSameAnswers(db.get(), c.pageSize);
    if (c.names == Names::Original) {
        // The original engine's AUTOINCREMENT and statistics tables read as
        // ordinary tables.
        EXPECT_EQ(query(db.get(), "SELECT seq FROM mydb_sequence WHERE name = 'log'").text, "30\n");
        EXPECT_EQ(query(db.get(), "SELECT count(*) FROM mydb_stat1 WHERE idx LIKE 'mydb_%'").text,
                  "2\n");
        EXPECT_EQ(
            query(db.get(), "SELECT count(*) FROM sqlite_master WHERE name LIKE 'mydb_a%'").text,
            "0\n");
    }
}

INSTANTIATE_TEST_SUITE_P(PageSizesNamesAndEncryptors, ReadsCatalogue,
                         ::testing::Values(ReadCase{1024, Names::Stock, Encryptor::Ours},
                                           ReadCase{4096, Names::Stock, Encryptor::Ours},
                                           ReadCase{65536, Names::Stock, Encryptor::Ours},
                                           ReadCase{1024, Names::Original, Encryptor::Ours},
                                           ReadCase{4096, Names::Original, Encryptor::Ours},
                                           ReadCase{65536, Names::Original, Encryptor::Ours},
                                           ReadCase{1024, Names::Original, Encryptor::Independent},
                                           ReadCase{4096, Names::Original, Encryptor::Independent},
                                           ReadCase{65536, Names::Stock, Encryptor::Independent}),
                         [](const ::testing::TestParamInfo<ReadCase> &info) {
                             return std::to_string(info.param.pageSize) +
                                    (info.param.names == Names::Original ? "_OriginalNames"
                                                                         : "_StockNames") +
                                    (info.param.encryptor == Encryptor::Ours ? "_Ours"
                                                                             : "_Independent");
                         });

TEST_F(PageCodecTest, StockEngineRefusesTheOriginalNamesThatTheShimMaps)
{
    Db db = openPlain(originalNamesCatalogue(1024));
    const Answer answer = query(db.get(), "SELECT count(*) FROM books");
    EXPECT_EQ(answer.rc, SQLITE_CORRUPT);
    EXPECT_NE(answer.text.find("orphan index"), std::string::npos) << answer.text;
}

// The schema's names are stored in the database's text encoding.
TEST_F(PageCodecTest, MapsTheNamesInUtf16Catalogues)
{
    for (const char *encoding : {"UTF-16le", "UTF-16be"}) {
        const QString plain = path(QStringLiteral("utf16.db"));
        buildCatalogue(plain, 4096, encoding);
        Db reference = openPlain(plain);
        const std::string lookup = kIndexedLookups[0].first;
        const std::string expected = query(reference.get(), lookup).text;
        reference.reset();
        renameToOriginalNames(plain);

        Db db = openCatalogue(encrypted(plain), &kPassword);
        EXPECT_EQ(query(db.get(), lookup).text, expected) << encoding;
        EXPECT_NE(queryPlan(db.get(), lookup).find(kIndexedLookups[0].second), std::string::npos)
            << encoding;
        EXPECT_EQ(query(db.get(), "PRAGMA integrity_check").text, "ok\n") << encoding;
    }
}

TEST_F(PageCodecTest, KeyNeedsAConnectionThroughTheShim)
{
    Db db = openPlain(plainCatalogue(1024));
    EXPECT_EQ(mydb_key(db.get(), nullptr, 0), SQLITE_OK);
    EXPECT_EQ(mydb_key(db.get(), kPassword.constData(), int(kPassword.size())), SQLITE_ERROR);
    EXPECT_EQ(mydb_key(nullptr, kPassword.constData(), int(kPassword.size())), SQLITE_MISUSE);
}

TEST_F(PageCodecTest, IndependentEncryptionGivesTheSameBytes)
{
    for (int pageSize : {1024, 4096, 65536}) {
        const QString plain = originalNamesCatalogue(pageSize);
        encryptIndependently(plain, path(QStringLiteral("python.enc")), kPassword);
        EXPECT_EQ(readFile(path(QStringLiteral("python.enc"))), readFile(encrypted(plain)))
            << pageSize;
    }
}

// ---- Without a key ----

struct PlainCase {
    const char *name;
    bool catalogueHeader; // the original engine's header string, not encrypted
    bool emptyKey;        // an empty key rather than none
};

void PrintTo(const PlainCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReadsPlainWithoutKey : public PageCodecTest, public ::testing::WithParamInterface<PlainCase>
{
};

TEST_P(ReadsPlainWithoutKey, AnswersLikeThePlainFile)
{
    const PlainCase c = GetParam();
    QString file = plainCatalogue(4096);
    if (c.catalogueHeader) {
        file = path(QStringLiteral("unencrypted-catalogue.db"));
        QByteArray bytes = readFile(originalNamesCatalogue(4096));
        bytes.replace(0, 16, QByteArray("MYDB Version  1\0", 16));
        writeFile(file, bytes);
    }
    const QByteArray emptyKey;
    Db db = openCatalogue(file, c.emptyKey ? &emptyKey : nullptr);
    expectSameAnswers(db.get(), 4096);
}

INSTANTIATE_TEST_SUITE_P(NoKeyOrEmptyKey, ReadsPlainWithoutKey,
                         ::testing::Values(PlainCase{"StockFileNoKey", false, false},
                                           PlainCase{"StockFileEmptyKey", false, true},
                                           PlainCase{"CatalogueHeaderNoKey", true, false},
                                           PlainCase{"CatalogueHeaderEmptyKey", true, true}),
                         [](const ::testing::TestParamInfo<PlainCase> &info) {
                             return std::string(info.param.name);
                         });

// ---- Files the shim must refuse ----

struct RefusedCase {
    const char *name;
    std::function<QString(PageCodecTest &, const QString &)> makeFile; // given a work path
    QByteArray key;
};

void PrintTo(const RefusedCase &c, std::ostream *os)
{
    *os << c.name;
}

class RefusesFile : public PageCodecTest, public ::testing::WithParamInterface<RefusedCase>
{
public:
    QString encryptedCatalogue() { return encrypted(plainCatalogue(1024)); }
    QString stockFile() { return plainCatalogue(1024); }
};

QString randomBytes(PageCodecTest &, const QString &file)
{
    QByteArray bytes(8192, '\0');
    std::uint32_t state = 12345;
    for (char &byte : bytes) {
        state = state * 1103515245 + 12345;
        byte = char(state >> 24);
    }
    writeFile(file, bytes);
    return file;
}

TEST_P(RefusesFile, AtTheFirstStatementAsNotADatabase)
{
    const RefusedCase c = GetParam();
    const QString file = c.makeFile(*this, path(QStringLiteral("case.db")));
    registerPageCodecVfs();
    sqlite3 *raw = nullptr;
    ASSERT_EQ(
        sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, kPageCodecVfsName),
        SQLITE_OK);
    Db db(raw);
    ASSERT_EQ(mydb_key(db.get(), c.key.constData(), int(c.key.size())), SQLITE_OK);
    const Answer answer = query(db.get(), "SELECT count(*) FROM books");
    EXPECT_EQ(answer.rc, SQLITE_NOTADB);
    EXPECT_EQ(answer.text, "file is not a database");
}

QString encryptedWithStockHeader(PageCodecTest &, const QString &file);

INSTANTIATE_TEST_SUITE_P(
    WrongKeyStockOrForeignFile, RefusesFile,
    ::testing::Values(RefusedCase{"WrongKey",
                                  [](PageCodecTest &t, const QString &) {
                                      return static_cast<RefusesFile &>(t).encryptedCatalogue();
                                  },
                                  "Qx7Lm2Tz9Wd4Kp#6"},
                      RefusedCase{"EmptyKeyOnEncryptedFile",
                                  [](PageCodecTest &t, const QString &) {
                                      return static_cast<RefusesFile &>(t).encryptedCatalogue();
                                  },
                                  ""},
                      RefusedCase{"StockFileWithKey",
                                  [](PageCodecTest &t, const QString &) {
                                      return static_cast<RefusesFile &>(t).stockFile();
                                  },
                                  kPassword},
                      RefusedCase{"EncryptedButStockHeaderString", encryptedWithStockHeader,
                                  kPassword},
                      RefusedCase{"RandomBytes", randomBytes, kPassword}),
    [](const ::testing::TestParamInfo<RefusedCase> &info) { return std::string(info.param.name); });

// Every page encrypted, but the header string is the engine's own rather
// than the catalogue's: the original engine refuses it, so must the shim.
QString encryptedWithStockHeader(PageCodecTest &test, const QString &file)
{
    QByteArray bytes = readFile(static_cast<RefusesFile &>(test).stockFile());
    const QByteArray stream = keystreamOf(kPassword, 1024);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(bytes[i] ^ stream[i % 1024]);
    writeFile(file, bytes);
    return file;
}

// ---- The format's properties ----

TEST_F(PageCodecTest, HeaderDecryptsWithTheStartOfTheKeystreamAtEveryPageSize)
{
    const QByteArray stream = keystreamOf(kPassword, 100);
    for (int pageSize : {1024, 4096, 65536}) {
        const QByteArray stored = readFile(encrypted(plainCatalogue(pageSize))).left(100);
        QByteArray header(100, '\0');
        for (int i = 0; i < 100; ++i)
            header[i] = char(stored[i] ^ stream[i]);
        EXPECT_EQ(header.left(16), QByteArray("MYDB Version  1\0", 16)) << pageSize;
        EXPECT_EQ(header.mid(18), readFile(plainCatalogue(pageSize)).mid(18, 82)) << pageSize;
    }
}

TEST_F(PageCodecTest, IdenticalPlainPagesGiveIdenticalEncryptedPages)
{
    for (int pageSize : {1024, 65536}) {
        const QString plain = plainCatalogue(pageSize);
        Db db = openPlain(plain);
        const std::string roots = query(db.get(), "SELECT rootpage FROM sqlite_master "
                                                  "WHERE name IN ('empty_a', 'empty_b')")
                                      .text;
        const int first = std::stoi(roots), second = std::stoi(roots.substr(roots.find('\n') + 1));
        const QByteArray plainBytes = readFile(plain), stored = readFile(encrypted(plain));
        auto page = [pageSize](const QByteArray &bytes, int number) {
            return bytes.mid(qsizetype(number - 1) * pageSize, pageSize);
        };
        ASSERT_EQ(page(plainBytes, first), page(plainBytes, second));
        EXPECT_EQ(page(stored, first), page(stored, second)) << pageSize;
        EXPECT_NE(page(stored, first), page(plainBytes, first)) << pageSize;
    }
}

// ---- Schemas over many pages ----

struct SchemaCase {
    int tables;
    bool tight;
};

void PrintTo(const SchemaCase &c, std::ostream *os)
{
    *os << c.tables << " tables" << (c.tight ? ", full pages" : "");
}

class ReadsLargeSchema : public PageCodecTest, public ::testing::WithParamInterface<SchemaCase>
{
};

// Every table's automatic index is found and used, and the presented schema
// b-tree passes the engine's own check, also when the longer names no
// longer fit on their pages: a full page 1 whose root must move down, full
// leaves that pass cells on and need an added page, a three-level tree.
TEST_P(ReadsLargeSchema, FindsEveryAutomaticIndex)
{
    const SchemaCase c = GetParam();
    const QString plain = path(QStringLiteral("schema.db"));
    buildLargeSchema(plain, 1024, c.tables, c.tight);
    Db db = openCatalogue(encrypted(plain), &kPassword);

    EXPECT_EQ(query(db.get(), "PRAGMA integrity_check").text, "ok\n");
    // Full pages make the presented schema take pages past the stored ones.
    const int storedPages = int(QFileInfo(plain).size() / 1024);
    const int presentedPages = std::stoi(query(db.get(), "PRAGMA page_count").text);
    if (c.tight)
        EXPECT_GT(presentedPages, storedPages);
    else
        EXPECT_EQ(presentedPages, storedPages);
    EXPECT_EQ(query(db.get(), "SELECT count(*) FROM sqlite_master "
                              "WHERE name LIKE 'sqlite\\_autoindex\\_t\\_%\\_1' ESCAPE '\\'")
                  .text,
              std::to_string(c.tables) + "\n");
    for (int table : {0, c.tables / 2, c.tables - 1}) {
        const std::string lookup = "SELECT id FROM t_" + std::to_string(table) +
                                   " WHERE code = 'c" + std::to_string(table) + "'";
        EXPECT_EQ(query(db.get(), lookup).text, "1\n") << lookup;
        EXPECT_NE(queryPlan(db.get(), lookup)
                      .find("USING COVERING INDEX sqlite_autoindex_t_" + std::to_string(table)),
                  std::string::npos)
            << queryPlan(db.get(), lookup);
        EXPECT_EQ(query(db.get(), "SELECT one FROM v_" + std::to_string(table)).text, "1\n");
    }
}

INSTANTIATE_TEST_SUITE_P(SinglePageToThreeLevels, ReadsLargeSchema,
                         ::testing::Values(SchemaCase{2, false}, SchemaCase{2, true},
                                           SchemaCase{40, false}, SchemaCase{40, true},
                                           SchemaCase{1500, true}),
                         [](const ::testing::TestParamInfo<SchemaCase> &info) {
                             return std::to_string(info.param.tables) + "Tables" +
                                    (info.param.tight ? "_FullPages" : "_Roomy");
                         });

// ---- The shim as a reader ----

TEST_F(PageCodecTest, NeverWritesTheCatalogue)
{
    const QString file = encrypted(plainCatalogue(1024));
    const QByteArray before = readFile(file);
    Db db = openCatalogue(file, &kPassword, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    EXPECT_EQ(sqlite3_db_readonly(db.get(), "main"), 1);
    const Answer answer = query(db.get(), "INSERT INTO log(msg) VALUES ('x')");
    EXPECT_EQ(answer.rc, SQLITE_READONLY) << answer.text;
    db.reset();
    EXPECT_EQ(readFile(file), before);

    const QString missing = path(QStringLiteral("missing.db"));
    sqlite3 *raw = nullptr;
    EXPECT_EQ(sqlite3_open_v2(missing.toUtf8().constData(), &raw,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, kPageCodecVfsName),
              SQLITE_CANTOPEN);
    sqlite3_close(raw);
    EXPECT_FALSE(QFile::exists(missing));
}

// The shim reads with pread, never through a memory map: pages of a file
// shortened by another process give a read error, not the end of the
// process.
TEST_F(PageCodecTest, ShortenedFileGivesReadErrors)
{
    // Large enough that the pages read after the cut lie past the new end.
    const QString plain = path(QStringLiteral("large-plain.db"));
    QFile::copy(plainCatalogue(1024), plain);
    QFile::setPermissions(plain, QFile::ReadOwner | QFile::WriteOwner);
    {
        Db writer = openPlain(plain, SQLITE_OPEN_READWRITE);
        execute(writer.get(), "INSERT INTO BookContent SELECT BookID, Page, Content || Content "
                              "FROM BookContent, (SELECT 1 UNION SELECT 2 UNION SELECT 3)");
    }
    const QString file = path(QStringLiteral("shortened.db"));
    encryptCatalogueFile(plain, file, kPassword);
    ASSERT_GT(QFileInfo(file).size(), 1 << 20);
    Db db = openCatalogue(file, &kPassword);
    ASSERT_EQ(query(db.get(), "SELECT count(*) FROM books").text, "400\n");

    ASSERT_TRUE(QFile::resize(file, QFileInfo(file).size() / 3));
    const Answer answer = query(db.get(), "SELECT sum(length(Content)) FROM BookContent");
    EXPECT_EQ(answer.rc & 0xff, SQLITE_IOERR) << answer.text;
}

// ---- Whole-file conversions ----

TEST_F(PageCodecTest, DecryptingTheEncryptedFileGivesTheOriginalBytes)
{
    for (int pageSize : {1024, 4096, 65536}) {
        const QString plain = originalNamesCatalogue(pageSize);
        const QString back = path(QStringLiteral("back.db"));
        decryptCatalogueFile(encrypted(plain), back, kPassword);
        EXPECT_EQ(readFile(back), readFile(plain)) << pageSize;
    }
}

struct ConversionError {
    const char *name;
    bool encrypt;
    std::function<QString(PageCodecTest &)> input;
    QByteArray password;
    const char *message; // part of the error's text
};

void PrintTo(const ConversionError &c, std::ostream *os)
{
    *os << c.name;
}

class ConversionRefuses : public PageCodecTest,
                          public ::testing::WithParamInterface<ConversionError>
{
public:
    QString plain() { return plainCatalogue(1024); }
    QString encryptedFile() { return encrypted(plainCatalogue(1024)); }
    QString textFile()
    {
        writeFile(path(QStringLiteral("notes.txt")), "just some text, no database\n");
        return path(QStringLiteral("notes.txt"));
    }
};

TEST_P(ConversionRefuses, WithAClearMessageAndLeavesTheOutputAlone)
{
    const ConversionError c = GetParam();
    const QString input = c.input(*this);
    const QString out = path(QStringLiteral("out.db"));
    writeFile(out, "previous content");
    try {
        if (c.encrypt)
            encryptCatalogueFile(input, out, c.password);
        else
            decryptCatalogueFile(input, out, c.password);
        FAIL() << "no error";
    } catch (const std::runtime_error &error) {
        EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
    EXPECT_EQ(readFile(out), "previous content");
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("out.db*")}, QDir::Files).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, ConversionRefuses,
    ::testing::Values(
        ConversionError{
            "EncryptTextFile", true,
            [](PageCodecTest &t) { return static_cast<ConversionRefuses &>(t).textFile(); },
            kPassword, "is not an SQLite database file"},
        ConversionError{
            "EncryptCatalogueAgain", true,
            [](PageCodecTest &t) { return static_cast<ConversionRefuses &>(t).encryptedFile(); },
            kPassword, "is not an SQLite database file"},
        ConversionError{"EncryptMissingFile", true,
                        [](PageCodecTest &) { return QStringLiteral("/nonexistent/plain.db"); },
                        kPassword, "cannot read /nonexistent/plain.db"},
        ConversionError{
            "EncryptEmptyPassword", true,
            [](PageCodecTest &t) { return static_cast<ConversionRefuses &>(t).plain(); }, "",
            "password is empty"},
        ConversionError{
            "DecryptWrongPassword", false,
            [](PageCodecTest &t) { return static_cast<ConversionRefuses &>(t).encryptedFile(); },
            "wrong", "not an encrypted catalogue, or the password is wrong"},
        ConversionError{
            "DecryptStockFile", false,
            [](PageCodecTest &t) { return static_cast<ConversionRefuses &>(t).plain(); }, kPassword,
            "not an encrypted catalogue, or the password is wrong"}),
    [](const ::testing::TestParamInfo<ConversionError> &info) {
        return std::string(info.param.name);
    });

// ---- pelk-tool ----

// pelk-tool with the settings of the source tree.
ToolResult runToolWithSettings(const QStringList &args)
{
    return runTool(
        QStringList{QStringLiteral("--conf"), QStringLiteral(PELK_SOURCE_DIR "/data/pelk.conf")} +
        args);
}

TEST_F(PageCodecTest, ToolRoundTripGivesTheOriginalBytesAndAnIntactDatabase)
{
    const QString plain = plainCatalogue(4096);
    const QString enc = path(QStringLiteral("tool.enc")), back = path(QStringLiteral("back.db"));
    ASSERT_EQ(runToolWithSettings({QStringLiteral("encrypt-catalogue"), plain, enc}).exitCode, 0);
    ASSERT_EQ(runToolWithSettings({QStringLiteral("decrypt-catalogue"), enc, back}).exitCode, 0);
    EXPECT_EQ(readFile(back), readFile(plain));
    EXPECT_NE(readFile(enc), readFile(plain));

    QProcess cli;
    cli.start(QStringLiteral("sqlite3"), {back, QStringLiteral("PRAGMA integrity_check")});
    ASSERT_TRUE(cli.waitForFinished(60000));
    EXPECT_EQ(cli.readAllStandardOutput(), "ok\n");

    Db db = openCatalogue(enc, &kPassword);
    EXPECT_EQ(query(db.get(), "SELECT count(*) FROM books").text, "400\n");
}

TEST_F(PageCodecTest, ToolReportsBadInputAndWritesNothing)
{
    const QString out = path(QStringLiteral("tool-out.db"));
    const ToolResult decrypt =
        runToolWithSettings({QStringLiteral("decrypt-catalogue"), plainCatalogue(1024), out});
    EXPECT_EQ(decrypt.exitCode, 1);
    EXPECT_TRUE(decrypt.err.contains("not an encrypted catalogue")) << decrypt.err.toStdString();
    const ToolResult usage =
        runToolWithSettings({QStringLiteral("encrypt-catalogue"), plainCatalogue(1024)});
    EXPECT_EQ(usage.exitCode, 1);
    EXPECT_TRUE(usage.err.contains("usage: encrypt-catalogue PLAIN OUT"));
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("tool-out*")}, QDir::Files).size(), 0);
}

} // namespace
