// The catalogue's database wrapper: one connection (Database) and the complete
// in-memory result of one statement (QueryResult).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <variant>
#include <vector>

class QBuffer;
struct sqlite3;
struct sqlite3_stmt;

// A failure of the wrapper. what() is one of the wrapper's fixed messages
// ("Error executing SQL", "Could not prepare SQL statement", "MYDB is Busy");
// detail() keeps the engine's own message for whoever wants to show it.
class DatabaseError : public std::runtime_error
{
public:
    DatabaseError(const char *message, QString detail)
        : std::runtime_error(message), m_detail(std::move(detail))
    {
    }
    const QString &detail() const { return m_detail; }

private:
    QString m_detail;
};

// Kind codes of a value, as the engine reports them.
enum ValueKind { kindInteger = 1, kindFloat = 2, kindText = 3, kindBlob = 4, kindNull = 5 };

class QueryResult
{
public:
    // Runs the statement with its bound parameters (text values, in order) and
    // reads every row. Throws DatabaseError.
    QueryResult(sqlite3 *db, const QByteArray &utf8Sql, const QStringList &params = {});
    ~QueryResult();
    QueryResult(const QueryResult &) = delete;
    QueryResult &operator=(const QueryResult &) = delete;

    int RowCount = 0;
    int ColumnCount = 0; // 0 when there are no rows
    int CurrentRow = 0;
    QStringList ColumnNames; // upper-cased; empty when there are no rows

    int FieldIndex(const QString &name) const;
    QString GetString(int index) const;
    QString GetStringByName(const QString &name) const;
    QString GetText(int index) const;
    qint32 GetInteger(int index) const;
    double GetFloat(int index) const;
    // The table's own stream, positioned at its start; the table keeps
    // ownership. Null unless the column is a blob column and the cell holds
    // at least one byte.
    QBuffer *GetBlob(int index) const;
    bool Eof() const { return CurrentRow >= RowCount; }
    bool Next();

    // The kind of the value stored in one cell of any row, whatever the
    // column's kind (a zero-length blob is kindBlob, though it has no cell),
    // and the full 64-bit value of an integer cell.
    ValueKind CellKind(int row, int index) const;
    qint64 CellInteger(int row, int index) const;

    // Appends the rows of another result of the same statement shape (its
    // kinds count only when this table has no rows yet). Used to join the
    // results of one statement run over parts of a table.
    void AppendRows(QueryResult &&other);

private:
    struct EmptyBlob {
    };
    // An integer keeps all 64 bits; GetInteger gives the low 32 of them.
    using Cell = std::variant<std::monostate, qint64, float, QByteArray, std::unique_ptr<QBuffer>,
                              EmptyBlob>;

    void load(sqlite3 *db, sqlite3_stmt *statement);
    void takeColumns(sqlite3_stmt *statement);
    void appendRow(sqlite3_stmt *statement);
    void appendText(const char *text);
    const Cell &cell(int index) const;
    const Cell &cellAt(int row, int index) const;
    int kindOf(int index) const { return ColumnKinds[size_t(index)]; }

    std::vector<Cell> Cells;      // row after row
    std::vector<int> ColumnKinds; // the kind of each column in the first row
};

class Database
{
public:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens the file read-only through the page codec and attaches the
    // password (empty: plain pages). False when the file could not be opened
    // or keyed; every query then fails with "Error executing SQL".
    bool OpenDatabase(const QByteArray &utf8Path, const QByteArray &password);
    int CloseDatabase();
    // Opens another connection to the same file with the same password, for
    // work that runs beside this connection on another thread.
    std::unique_ptr<Database> OpenSibling() const;
    // Abandons the connection's work, from any thread: the statement that
    // runs on it fails soon with "Error executing SQL", and so does every
    // later one until the connection is opened again. The connection must
    // stay open until the call returns.
    void Interrupt();

    std::unique_ptr<QueryResult> Query(const QString &sql, const QStringList &params = {});
    // The integer of the first column of the first row, or 0 without rows.
    qint32 QueryInteger(const QString &sql, const QStringList &params = {});

    sqlite3 *DBHandle = nullptr;

private:
    static int interruptRequested(void *connection);

    QByteArray m_path;
    QByteArray m_password;
    QString m_openError; // why the last OpenDatabase failed
    std::atomic<bool> m_interrupted{false};
};
