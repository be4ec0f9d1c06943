#include "catalogue/Database.h"

#include "catalogue/FastLike.h"
#include "catalogue/WordMatch.h"
#include "storage/PageCodec.h"
#include "storage/PageCodecShim.h"
#include "storage/SqliteHandles.h"

#include <QBuffer>

namespace
{

const char kErrorExecuting[] = "Error executing SQL";
const char kCouldNotPrepare[] = "Could not prepare SQL statement";
const char kBusy[] = "MYDB is Busy";

QString engineMessage(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

void bindParameters(sqlite3 *db, sqlite3_stmt *statement, const QStringList &params)
{
    const int expected = sqlite3_bind_parameter_count(statement);
    if (expected != params.size())
        throw DatabaseError(kErrorExecuting,
                            QStringLiteral("the statement takes %1 values, %2 were given")
                                .arg(expected)
                                .arg(params.size()));
    for (int i = 0; i < params.size(); ++i) {
        const QByteArray utf8 = params.at(i).toUtf8();
        if (sqlite3_bind_text(statement, i + 1, utf8.constData(), int(utf8.size()),
                              SQLITE_TRANSIENT) != SQLITE_OK)
            throw DatabaseError(kErrorExecuting, engineMessage(db));
    }
}

// The engine counts every allocation under one process-wide lock unless
// told not to; nothing here reads the counts, and the lock slows the two
// connections of a search that runs in parts. The setting only takes
// before the engine's first use, so a later call changes nothing.
void disableMemoryStatistics()
{
    static const int configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    (void)configured;
}

} // namespace

// ---------------------------------------------------------------- QueryResult

QueryResult::QueryResult(sqlite3 *db, const QByteArray &utf8Sql, const QStringList &params)
{
    // The engine may still hold pages of the file as it was: a catalogue
    // shortened or rewritten while open fails every statement instead.
    if (const int unchanged = checkCatalogueUnchanged(db); unchanged != SQLITE_OK)
        throw DatabaseError(kErrorExecuting,
                            QStringLiteral("%1: the catalogue file was changed while it was open")
                                .arg(QString::fromUtf8(sqlite3_errstr(unchanged))));
    int prepared = SQLITE_OK;
    const Statement statement = prepareStatement(db, utf8Sql.constData(), &prepared);
    if (prepared != SQLITE_OK)
        throw DatabaseError(kErrorExecuting, engineMessage(db));
    if (!statement)
        throw DatabaseError(kCouldNotPrepare, QStringLiteral("the text holds no statement"));
    bindParameters(db, statement.get(), params);
    readRows(db, statement.get());
}

QueryResult::~QueryResult() = default;

void QueryResult::readRows(sqlite3 *db, sqlite3_stmt *statement)
{
    for (;;) {
        const int stepped = sqlite3_step(statement);
        if (stepped == SQLITE_DONE)
            return;
        if (stepped == SQLITE_BUSY)
            throw DatabaseError(kBusy, engineMessage(db));
        // Anything else but a row (a damaged page, an I/O error, an
        // interrupt) ends the load: stepping again could loop for ever.
        if (stepped != SQLITE_ROW)
            throw DatabaseError(kErrorExecuting, engineMessage(db));
        if (m_rowCount == 0)
            takeColumns(statement);
        appendRow(statement);
        ++m_rowCount;
    }
}

void QueryResult::takeColumns(sqlite3_stmt *statement)
{
    m_columnCount = sqlite3_column_count(statement);
    for (int c = 0; c < m_columnCount; ++c) {
        m_columnNames.append(QString::fromUtf8(sqlite3_column_name(statement, c)).toUpper());
        m_columnKinds.push_back(sqlite3_column_type(statement, c));
    }
}

void QueryResult::appendRow(sqlite3_stmt *statement)
{
    for (int c = 0; c < m_columnCount; ++c) {
        switch (sqlite3_column_type(statement, c)) {
        case SQLITE_INTEGER:
            m_cells.emplace_back(qint64(sqlite3_column_int64(statement, c)));
            break;
        case SQLITE_FLOAT:
            m_cells.emplace_back(float(sqlite3_column_double(statement, c)));
            break;
        case SQLITE_TEXT: {
            // The stored copy ends at the first NUL byte, as a C string would.
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, c));
            appendText(text ? text : "");
            break;
        }
        case SQLITE_BLOB: {
            const int size = sqlite3_column_bytes(statement, c);
            if (size == 0) {
                m_cells.emplace_back(EmptyBlob{});
                break;
            }
            auto stream = std::make_unique<QBuffer>();
            stream->setData(static_cast<const char *>(sqlite3_column_blob(statement, c)), size);
            stream->open(QIODevice::ReadOnly);
            m_cells.emplace_back(std::move(stream));
            break;
        }
        default:
            m_cells.emplace_back(std::monostate{});
        }
    }
}

// Rows often repeat the text of the row before (the name of a standard
// beside each of its pages); such a cell shares that row's copy.
void QueryResult::appendText(const char *text)
{
    const size_t sameColumnBefore = m_cells.size() - size_t(m_columnCount);
    if (m_rowCount > 0) {
        const auto *before = std::get_if<QByteArray>(&m_cells[sameColumnBefore]);
        if (before && *before == text) {
            m_cells.emplace_back(*before);
            return;
        }
    }
    m_cells.emplace_back(QByteArray(text));
}

const QueryResult::Cell &QueryResult::cellAt(int row, int index) const
{
    if (row < 0 || row >= m_rowCount)
        throw std::out_of_range("QueryResult: row " + std::to_string(row) + " does not exist (" +
                                std::to_string(m_rowCount) + " rows)");
    if (index < 0 || index >= m_columnCount)
        throw std::out_of_range("QueryResult: column " + std::to_string(index) +
                                " does not exist (" + std::to_string(m_columnCount) + " columns)");
    return m_cells[size_t(row) * size_t(m_columnCount) + size_t(index)];
}

const QueryResult::Cell &QueryResult::cell(int index) const
{
    return cellAt(m_currentRow, index);
}

int QueryResult::fieldIndex(const QString &name) const
{
    if (m_columnNames.isEmpty())
        return -1;
    return int(m_columnNames.indexOf(name.toUpper()));
}

QString QueryResult::string(int index) const
{
    cell(index); // refuses a row or column that does not exist
    switch (kindOf(index)) {
    case kindInteger:
        return QString::number(integer(index));
    case kindFloat:
        return QString::number(real(index), 'g', 15);
    case kindText:
        return text(index);
    case kindBlob:
        return QStringLiteral("<Blob>");
    default:
        return {};
    }
}

QString QueryResult::stringByName(const QString &name) const
{
    return string(fieldIndex(name));
}

// Every accessor goes by the column's kind (its kind in the first row); a
// cell of another kind in a later row reads as empty, never as the wrong type.
QString QueryResult::text(int index) const
{
    const auto *text = std::get_if<QByteArray>(&cell(index));
    if (!text || kindOf(index) != kindText)
        return {};
    return QString::fromUtf8(*text);
}

qint32 QueryResult::integer(int index) const
{
    const auto *value = std::get_if<qint64>(&cell(index));
    if (!value || kindOf(index) != kindInteger)
        return 0;
    return qint32(quint32(quint64(*value))); // the low 32 bits
}

double QueryResult::real(int index) const
{
    const auto *value = std::get_if<float>(&cell(index));
    if (!value || kindOf(index) != kindFloat)
        return 0;
    return *value;
}

QBuffer *QueryResult::blob(int index) const
{
    const auto *stream = std::get_if<std::unique_ptr<QBuffer>>(&cell(index));
    if (!stream || kindOf(index) != kindBlob)
        return nullptr;
    return stream->get();
}

bool QueryResult::next()
{
    if (atEnd())
        return false;
    ++m_currentRow;
    return true;
}

ValueKind QueryResult::cellKind(int row, int index) const
{
    const Cell &value = cellAt(row, index);
    if (std::holds_alternative<qint64>(value))
        return kindInteger;
    if (std::holds_alternative<float>(value))
        return kindFloat;
    if (std::holds_alternative<QByteArray>(value))
        return kindText;
    if (std::holds_alternative<std::unique_ptr<QBuffer>>(value) ||
        std::holds_alternative<EmptyBlob>(value))
        return kindBlob;
    return kindNull;
}

qint64 QueryResult::cellInteger(int row, int index) const
{
    const auto *value = std::get_if<qint64>(&cellAt(row, index));
    return value ? *value : 0;
}

void QueryResult::appendRows(QueryResult &&other)
{
    if (other.m_rowCount == 0)
        return;
    if (m_rowCount == 0) {
        m_columnCount = other.m_columnCount;
        m_columnNames = std::move(other.m_columnNames);
        m_columnKinds = std::move(other.m_columnKinds);
    } else if (other.m_columnCount != m_columnCount) {
        throw std::logic_error("QueryResult: appended rows have another number of columns");
    }
    m_cells.insert(m_cells.end(), std::make_move_iterator(other.m_cells.begin()),
                   std::make_move_iterator(other.m_cells.end()));
    m_rowCount += other.m_rowCount;
    other.m_cells.clear();
    other.m_rowCount = 0;
    other.m_columnCount = 0;
    other.m_currentRow = 0;
}

// --------------------------------------------------------------------- Database

Database::Database() = default;

Database::~Database()
{
    close();
    m_handle = nullptr;
}

bool Database::open(const QByteArray &utf8Path, const QByteArray &password)
{
    close();
    m_path = utf8Path;
    m_password = password;
    m_openError.clear();

    disableMemoryStatistics();
    registerPageCodecVfs();
    // A connection serves one thread at a time (the sibling connection its
    // own thread), so the engine need not lock it on every call.
    sqlite3 *handle = nullptr;
    const int opened =
        sqlite3_open_v2(utf8Path.constData(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        kPageCodecVfsName);
    if (opened != SQLITE_OK) {
        m_openError =
            QStringLiteral("cannot open %1: %2")
                .arg(QString::fromUtf8(utf8Path),
                     handle ? engineMessage(handle) : QString::fromUtf8(sqlite3_errstr(opened)));
        sqlite3_close_v2(handle);
        return false;
    }
    // The key goes on before any statement reads the first page.
    if (mydb_key(handle, password.constData(), int(password.size())) != SQLITE_OK) {
        m_openError =
            QStringLiteral("cannot attach the catalogue password: %1").arg(engineMessage(handle));
        sqlite3_close_v2(handle);
        return false;
    }
    registerFastLike(handle);
    registerWordMatch(handle);
    // Interrupt reaches a statement on another thread through this check,
    // also one that starts just after the request.
    m_interrupted = false;
    sqlite3_progress_handler(handle, 1000, &Database::interruptRequested, this);
    m_handle = handle;
    return true;
}

int Database::close()
{
    if (!m_handle)
        return SQLITE_OK;
    const int closed = sqlite3_close_v2(m_handle);
    m_handle = nullptr;
    return closed;
}

void Database::interrupt()
{
    m_interrupted = true;
    if (m_handle)
        sqlite3_interrupt(m_handle);
}

int Database::interruptRequested(void *connection)
{
    return static_cast<Database *>(connection)->m_interrupted.load(std::memory_order_relaxed) ? 1
                                                                                              : 0;
}

std::unique_ptr<Database> Database::openSibling() const
{
    auto sibling = std::make_unique<Database>();
    if (!sibling->open(m_path, m_password))
        return nullptr;
    return sibling;
}

std::unique_ptr<QueryResult> Database::query(const QString &sql, const QStringList &params)
{
    if (!m_handle)
        throw DatabaseError(kErrorExecuting, m_openError.isEmpty()
                                                 ? QStringLiteral("the catalogue is not open")
                                                 : m_openError);
    if (m_interrupted)
        throw DatabaseError(kErrorExecuting, QStringLiteral("interrupted"));
    return std::make_unique<QueryResult>(m_handle, sql.toUtf8(), params);
}

qint32 Database::queryInteger(const QString &sql, const QStringList &params)
{
    const std::unique_ptr<QueryResult> table = query(sql, params);
    return table->rowCount() > 0 ? table->integer(0) : 0;
}
