/*
 * Builds and opens the SQLite files that the page-codec tests use, all with the stock engine.
 * query and execute run SQL for the other helpers; openPlain uses the default VFS, while
 * openCatalogue goes through the codec VFS and applies a key. buildCatalogue and buildLargeSchema
 * create the files; both then need renameToOriginalNames, which buildLargeSchema calls itself
 * before it pads the schema pages, since padding must see the names' final lengths. keystreamOf
 * derives the RC4 keystream from a password with nettle alone, so the tests can check the codec
 * against it.
 */
#include "CatalogueFixtures.h"

#include "storage/PageCodec.h"

#include <QFile>
#include <nettle/arcfour.h>
#include <nettle/sha1.h>
#include <stdexcept>
#include <vector>

// Rows are joined as "a|b\n", so "SELECT 1, NULL" gives "1|NULL\n". A query with no rows gives rc
// SQLITE_OK and empty text, which renameToOriginalNames uses as an existence test. An error while
// stepping drops the rows already read and returns the code and message.
Answer query(sqlite3 *db, const std::string &sql)
{
    sqlite3_stmt *statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    if (rc != SQLITE_OK)
        return {rc, sqlite3_errmsg(db)};
    std::string text;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            if (column > 0)
                text += '|';
            const unsigned char *value = sqlite3_column_text(statement, column);
            text += value ? reinterpret_cast<const char *>(value) : "NULL";
        }
        text += '\n';
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE)
        return {rc, sqlite3_errmsg(db)};
    return {SQLITE_OK, text};
}

void execute(sqlite3 *db, const std::string &sql)
{
    char *error = nullptr;
    // The engine allocates the message, so it must be freed with sqlite3_free before throwing; "?"
    // stands in when none was set, and the failing SQL is appended.
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = std::string(error ? error : "?") + " in: " + sql;
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

Db openPlain(const QString &path, int flags)
{
    sqlite3 *db = nullptr;
    // The open result is not checked; the handle is wrapped either way, and DbCloser closes it.
    sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    return Db(db);
}

Db openCatalogue(const QString &path, const QByteArray *key, int flags)
{
    // Registration must precede the open, which looks the VFS up by kPageCodecVfsName; the key
    // goes on right after opening, before any statement runs.
    registerPageCodecVfs();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, flags, kPageCodecVfsName);
    if (key != nullptr && mydb_key(db, key->constData(), int(key->size())) != SQLITE_OK)
        throw std::runtime_error("mydb_key failed");
    return Db(db);
}

void buildCatalogue(const QString &path, int pageSize, const char *encoding)
{
    // The old file is removed so that page_size and encoding apply, since SQLite honours both only
    // while the database is still empty.
    QFile::remove(path);
    Db db = openPlain(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    execute(db.get(), "PRAGMA page_size=" + std::to_string(pageSize) + "; PRAGMA encoding='" +
                          encoding + "'");
    // Thirty log rows are inserted and those above 25 deleted, so the AUTOINCREMENT sequence stays
    // at 30 while the largest id is 25. BookContent gets 600 rows over BookIDs 1 to 40 and pages 1
    // to 16, padded with up to 299 x's, and ANALYZE creates the statistics table.
    execute(db.get(), R"(
        CREATE TABLE books(ID INTEGER PRIMARY KEY, Num TEXT UNIQUE, Name TEXT, TypeID INTEGER);
        CREATE TABLE codes(code TEXT PRIMARY KEY, label TEXT);
        CREATE TABLE log(id INTEGER PRIMARY KEY AUTOINCREMENT, msg TEXT);
        CREATE TABLE BookContent(BookID INTEGER, Page INTEGER, Content TEXT);
        CREATE TABLE dbinfo(picture BLOB);
        CREATE TABLE empty_a(x);
        CREATE TABLE empty_b(x);
        BEGIN;
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)
        INSERT INTO books SELECT i, printf('GB %05d', i * 7919 % 100000),
                                 '建筑结构设计规范 第' || i || '部分', i % 7 FROM n;
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)
        INSERT INTO codes SELECT printf('C%04d', i * 37 % 1000), 'label ' || i FROM n;
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30)
        INSERT INTO log(msg) SELECT 'entry ' || i FROM n;
        DELETE FROM log WHERE id > 25;
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600)
        INSERT INTO BookContent SELECT i % 40 + 1, i / 40 + 1,
            substr('混凝土结构工程施工质量验收规范钢筋保护层厚度应符合设计要求', i % 20 + 1, 12)
            || ' ' || printf('%.*c', i % 300, 'x') || ' 第' || i || '条' FROM n;
        INSERT INTO dbinfo VALUES (zeroblob(3000));
        COMMIT;
        ANALYZE;
    )");
}

void renameToOriginalNames(const QString &path)
{
    Db db = openPlain(path, SQLITE_OPEN_READWRITE);
    // Only after ANALYZE does sqlite_stat1 exist. substr(idx, 18) keeps what follows the 17
    // characters of "sqlite_autoindex_", so "sqlite_autoindex_books_1" becomes
    // "mydb_autoindex_books_1"; ESCAPE makes the underscores literal rather than single-character
    // wildcards.
    if (!query(db.get(), "SELECT 1 FROM sqlite_master WHERE name = 'sqlite_stat1'").text.empty())
        execute(db.get(), R"(
            UPDATE sqlite_stat1 SET idx = 'mydb_autoindex_' || substr(idx, 18)
                WHERE idx LIKE 'sqlite\_autoindex\_%' ESCAPE '\';
        )");
    // writable_schema lets sqlite_master be updated directly; the sequence and statistics tables
    // get new SQL text as well as new names.
    execute(db.get(), R"(
        PRAGMA writable_schema=ON;
        UPDATE sqlite_master SET name = 'mydb_autoindex_' || substr(name, 18)
            WHERE type = 'index' AND name LIKE 'sqlite\_autoindex\_%' ESCAPE '\';
        UPDATE sqlite_master SET name = 'mydb_sequence', tbl_name = 'mydb_sequence',
            sql = 'CREATE TABLE mydb_sequence(name,seq)' WHERE name = 'sqlite_sequence';
        UPDATE sqlite_master SET name = 'mydb_stat1', tbl_name = 'mydb_stat1',
            sql = 'CREATE TABLE mydb_stat1(tbl,idx,stat)' WHERE name = 'sqlite_stat1';
    )");
}

namespace
{

// The leaf pages of the schema b-tree and their free bytes.
std::vector<std::pair<int, int>> schemaLeaves(sqlite3 *db)
{
    // The dbstat virtual table lists every page of the schema b-tree with its page number and
    // unused bytes; only the leaves are kept.
    std::vector<std::pair<int, int>> leaves;
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT pageno, unused FROM dbstat "
                       "WHERE name = 'sqlite_schema' AND pagetype = 'leaf'",
                       -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW)
        leaves.emplace_back(sqlite3_column_int(statement, 0), sqlite3_column_int(statement, 1));
    sqlite3_finalize(statement);
    return leaves;
}

std::string padMarker(int table)
{
    char marker[32];
    std::snprintf(marker, sizeof marker, "/*pad%05d", table);
    return marker;
}

// Grows the SQL text of a view on every schema leaf until the leaf has no
// free byte, or one on odd pages, so that both cases occur. A comment in
// the views' SQL takes the growth.
void fillSchemaLeaves(sqlite3 *db, const QString &path, int pageSize, int tables)
{
    // The list of leaves is taken once, before any view grows.
    for (const auto &[pageNumber, unused] : schemaLeaves(db)) {
        // Odd page numbers keep one free byte and even ones none.
        const int left = pageNumber % 2;
        QFile file(path);
        // Pages are numbered from 1, so page n starts at (n - 1) * pageSize bytes in the file.
        if (!file.open(QIODevice::ReadOnly) || !file.seek(qint64(pageNumber - 1) * pageSize))
            throw std::runtime_error("cannot read " + path.toStdString());
        const QByteArray page = file.read(pageSize);
        int table = 0;
        // Finds the first view whose marker lies on this page; a leaf without one, or one with too
        // few free bytes, is left as it is.
        while (table < tables && !page.contains(padMarker(table).c_str()))
            ++table;
        if (table == tables || unused < left)
            continue;
        const std::string marker = padMarker(table);
        // Example: page 5 with 37 unused bytes gets 36 x's inserted after the marker, inside the
        // comment, so the view still selects the same thing.
        const std::string growth(std::size_t(unused - left), 'x');
        execute(db, "UPDATE sqlite_master SET sql = replace(sql, '" + marker + "', '" + marker +
                        growth + "') WHERE name = 'v_" + std::to_string(table) + "'");
    }
}

} // namespace

// All tables and views are created in one transaction.
void buildLargeSchema(const QString &path, int pageSize, int tables, bool tight)
{
    QFile::remove(path);
    Db db = openPlain(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    execute(db.get(), "PRAGMA page_size=" + std::to_string(pageSize) + "; BEGIN");
    for (int table = 0; table < tables; ++table) {
        const std::string number = std::to_string(table);
        // Every seventh table's SQL is long enough to go on overflow pages.
        const std::string longComment =
            table % 7 == 1 ? "/* " + std::string(std::size_t(pageSize) * 3 / 2, 'o') + " */" : "";
        execute(db.get(), "CREATE TABLE t_" + number + "(id INTEGER PRIMARY KEY, code TEXT UNIQUE" +
                              longComment + ");");
        execute(db.get(), "INSERT INTO t_" + number + " VALUES (1, 'c" + number + "')");
        execute(db.get(), "CREATE VIEW v_" + number + " AS SELECT 1 " + padMarker(table) + " " +
                              std::string(100, 'p') + " */ AS one");
    }
    execute(db.get(), "COMMIT");
    // The connection is closed first because renameToOriginalNames opens its own; the file is then
    // reopened for padding.
    db.reset();
    renameToOriginalNames(path);
    if (tight) {
        db = openPlain(path, SQLITE_OPEN_READWRITE);
        execute(db.get(), "PRAGMA writable_schema=ON");
        fillSchemaLeaves(db.get(), path, pageSize, tables);
    }
}

// The SHA-1 digest of the password is 20 bytes, and its first 16 key RC4; encrypting a buffer of
// zeros leaves the raw keystream of the requested length.
QByteArray keystreamOf(const QByteArray &password, int length)
{
    sha1_ctx sha;
    sha1_init(&sha);
    sha1_update(&sha, std::size_t(password.size()),
                reinterpret_cast<const std::uint8_t *>(password.constData()));
    std::uint8_t digest[SHA1_DIGEST_SIZE];
    sha1_digest(&sha, sizeof digest, digest);
    arcfour_ctx rc4;
    arcfour_set_key(&rc4, 16, digest);
    QByteArray stream(length, '\0');
    auto *bytes = reinterpret_cast<std::uint8_t *>(stream.data());
    arcfour_crypt(&rc4, std::size_t(length), bytes, bytes);
    return stream;
}
