// What the database wrapper asks of the shim besides opening and keying a
// file; private to the data layer.
#pragma once

struct sqlite3;

// SQLITE_OK while the main database file of a connection opened through the
// shim is as it was when first read; an SQLite I/O error code once it has
// been shortened or rewritten (every later read then fails too). SQLITE_OK
// for a connection that does not use the shim.
int checkCatalogueUnchanged(sqlite3 *db);
