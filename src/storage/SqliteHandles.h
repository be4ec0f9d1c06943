// Owning handles of the engine's objects, so that every way out of a
// function finalizes its statements and closes its connections.
#pragma once

#include <memory>
#include <sqlite3.h>

struct StatementFinalizer {
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

struct ConnectionCloser {
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

// Prepares the first statement of sql. The result code of the engine goes
// to *rc when asked for; the statement is null when preparing failed or the
// text holds no statement.
inline Statement prepareStatement(sqlite3 *db, const char *sql, int *rc = nullptr)
{
    sqlite3_stmt *statement = nullptr;
    const int prepared = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc)
        *rc = prepared;
    Statement owned(statement);
    if (prepared != SQLITE_OK)
        owned.reset();
    return owned;
}
