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

    int rowCount() const { return m_rowCount; }
    int columnCount() const { return m_columnCount; } // 0 when there are no rows
    int currentRow() const { return m_currentRow; }
    // Makes another row the current one; past the last row is atEnd().
    void seek(int row) { m_currentRow = row; }
    // Upper-cased; empty when there are no rows.
    const QStringList &columnNames() const { return m_columnNames; }

    // The cells of the current row.
    int fieldIndex(const QString &name) const;
    QString string(int index) const;
    QString stringByName(const QString &name) const;
    QString text(int index) const;
    qint32 integer(int index) const;
    double real(int index) const;
    // The table's own stream, positioned at its start; the table keeps
    // ownership. Null unless the column is a blob column and the cell holds
    // at least one byte.
    QBuffer *blob(int index) const;
    bool atEnd() const { return m_currentRow >= m_rowCount; }
    bool next();

    // The kind of the value stored in one cell of any row, whatever the
    // column's kind (a zero-length blob is kindBlob, though it has no cell),
    // and the full 64-bit value of an integer cell.
    ValueKind cellKind(int row, int index) const;
    qint64 cellInteger(int row, int index) const;

    // Appends the rows of another result of the same statement shape (its
    // kinds count only when this table has no rows yet). Used to join the
    // results of one statement run over parts of a table.
    void appendRows(QueryResult &&other);

private:
    struct EmptyBlob {
    };
    // An integer keeps all 64 bits; integer() gives the low 32 of them.
    using Cell = std::variant<std::monostate, qint64, float, QByteArray, std::unique_ptr<QBuffer>,
                              EmptyBlob>;

    void readRows(sqlite3 *db, sqlite3_stmt *statement);
    void takeColumns(sqlite3_stmt *statement);
    void appendRow(sqlite3_stmt *statement);
    void appendText(const char *text);
    const Cell &cell(int index) const;
    const Cell &cellAt(int row, int index) const;
    int kindOf(int index) const { return m_columnKinds[size_t(index)]; }

    int m_rowCount = 0;
    int m_columnCount = 0;
    int m_currentRow = 0;
    QStringList m_columnNames;
    std::vector<Cell> m_cells;      // row after row
    std::vector<int> m_columnKinds; // the kind of each column in the first row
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
    bool open(const QByteArray &utf8Path, const QByteArray &password);
    int close();
    // Opens another connection to the same file with the same password, for
    // work that runs beside this connection on another thread.
    std::unique_ptr<Database> openSibling() const;
    // Abandons the connection's work, from any thread: the statement that
    // runs on it fails soon with "Error executing SQL", and so does every
    // later one until the connection is opened again. The connection must
    // stay open until the call returns.
    void interrupt();

    std::unique_ptr<QueryResult> query(const QString &sql, const QStringList &params = {});
    // The integer of the first column of the first row, or 0 without rows.
    qint32 queryInteger(const QString &sql, const QStringList &params = {});

    // The engine's connection; null while closed.
    sqlite3 *handle() const { return m_handle; }

private:
    static int interruptRequested(void *connection);

    sqlite3 *m_handle = nullptr;
    QByteArray m_path;
    QByteArray m_password;
    QString m_openError; // why the last open failed
    std::atomic<bool> m_interrupted{false};
};
