// Catalogue files that the page-codec tests build for themselves with the
// stock engine: a plain catalogue, its copy under the original engine's
// stored names, and schemas large enough to span many pages.
#pragma once

#include "support/TestSupport.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <sqlite3.h>
#include <string>

struct DbCloser {
    void operator()(sqlite3 *db) const { sqlite3_close(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

// A statement's rows ("a|b" per line, NULL as "NULL"), or the engine's
// message when it fails.
struct Answer {
    int rc = SQLITE_OK;
    std::string text;
};

Answer query(sqlite3 *db, const std::string &sql);
// Runs statements that must succeed; throws std::runtime_error otherwise.
void execute(sqlite3 *db, const std::string &sql);

// The stock engine over the default VFS.
Db openPlain(const QString &path, int flags = SQLITE_OPEN_READONLY);
// The shim, keyed with `key` (none when null) right after opening.
Db openCatalogue(const QString &path, const QByteArray *key, int flags = SQLITE_OPEN_READONLY);

// The small catalogue: books with a UNIQUE column, a table with a TEXT
// PRIMARY KEY, an AUTOINCREMENT table, page text, a picture that spans
// overflow pages at small page sizes, two empty tables, statistics. In the
// given text encoding ("UTF-8", "UTF-16le", "UTF-16be").
void buildCatalogue(const QString &path, int pageSize, const char *encoding = "UTF-8");

// Renames what the stock engine stores under its own names to the original
// engine's names: the automatic indexes, the AUTOINCREMENT and statistics
// tables (and the statistics rows naming the indexes).
void renameToOriginalNames(const QString &path);

// A schema of `tables` tables, each with a UNIQUE column and one row, and a
// view after each. With `tight`, every leaf page of the schema is filled to
// its last byte or two after the renaming, so that the longer names of the
// stock engine can no longer stay on their pages. Stored under the
// original names.
void buildLargeSchema(const QString &path, int pageSize, int tables, bool tight);

// The RC4 keystream of a password, computed here with nettle directly.
QByteArray keystreamOf(const QByteArray &password, int length);
