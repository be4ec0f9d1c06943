/*
 * Creates a new SQLite catalogue and fills it in one transaction. The constructor opens the file
 * with the legacy format and page size, starts the transaction and creates the tables. Each add
 * method runs one lazily prepared INSERT through the shared State, and finish drops the
 * statements, adds indexes, commits, checks integrity and closes. checkOldEngineHeader then reads
 * the raw header of a written file to confirm an older engine can open it.
 */
#include "catalogue/CatalogueWriter.h"

#include "storage/SqliteHandles.h"

#include <QFile>
#include <initializer_list>
#include <variant>

namespace
{

// INTEGER PRIMARY KEY columns are the row id itself, so they need no
// automatic index (whose stored name the old engine's build would spell
// differently); no UNIQUE, AUTOINCREMENT or ANALYZE for the same reason.
const char *const kTables[] = {
    "CREATE TABLE booktypedict (id INTEGER PRIMARY KEY, name TEXT NOT NULL)",
    ("CREATE TABLE books (ID INTEGER PRIMARY KEY, Name TEXT NOT NULL, TypeID INTEGER NOT NULL, "
     "Num TEXT NOT NULL, BakNum TEXT NOT NULL, AltNum TEXT NOT NULL, ApproveDept TEXT NOT NULL, "
     "ChiefDept TEXT NOT NULL, ApproveDate TEXT NOT NULL, StartDate TEXT NOT NULL, "
     "ChiefUnit TEXT NOT NULL, PartUnit TEXT NOT NULL, Drafters TEXT NOT NULL, "
     "Path TEXT NOT NULL, DataID INTEGER NOT NULL)"),
    "CREATE TABLE tree (ID INTEGER PRIMARY KEY, Name TEXT NOT NULL)",
    ("CREATE TABLE treenode (ID INTEGER PRIMARY KEY, treeid INTEGER NOT NULL, "
     "ParentID INTEGER NOT NULL, Name TEXT NOT NULL, BookID INTEGER NOT NULL, "
     "PgBegin INTEGER NOT NULL, PgEnd INTEGER NOT NULL, ImageID INTEGER NOT NULL, "
     "TreeNodeTypeID INTEGER NOT NULL)"),
    ("CREATE TABLE BookContent (BookID INTEGER NOT NULL, Page INTEGER NOT NULL, "
     "Content TEXT NOT NULL)"),
    "CREATE TABLE dbinfo (picture BLOB)",
};

// The reader loads a tree level by (treeid, ParentID) and a book's pages by
// BookID. Created after the rows, which is faster.
const char *const kIndexes[] = {
    "CREATE INDEX treenode_level ON treenode (treeid, ParentID)",
    "CREATE INDEX BookContent_book ON BookContent (BookID, Page)",
};

// These values index both kInserts and the State's statement array, so all three must keep the
// same order.
enum Insert { InsertCategory, InsertBook, InsertPage, InsertTree, InsertNode, InsertPicture };

const char *const kInserts[] = {
    "INSERT INTO booktypedict (id, name) VALUES (?, ?)",
    ("INSERT INTO books (ID, Name, TypeID, Num, BakNum, AltNum, ApproveDept, ChiefDept, "
     "ApproveDate, StartDate, ChiefUnit, PartUnit, Drafters, Path, DataID) "
     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
    "INSERT INTO BookContent (BookID, Page, Content) VALUES (?, ?, ?)",
    "INSERT INTO tree (ID, Name) VALUES (?, ?)",
    ("INSERT INTO treenode (ID, treeid, ParentID, Name, BookID, PgBegin, PgEnd, ImageID, "
     "TreeNodeTypeID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
    "INSERT INTO dbinfo (picture) VALUES (?)",
};

using Value = std::variant<qint64, QString, QByteArray>;

// Reads size bytes at offset as an unsigned big-endian number; for example, bytes 04 00 give 1024.
// Callers read at most four bytes, which fits in unsigned.
unsigned bigEndian(const QByteArray &bytes, int offset, int size)
{
    unsigned value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes.at(offset + i));
    return value;
}

} // namespace

// Holds one open connection and its cached statements behind a pointer, so the header declares no
// SQLite types.
struct CatalogueWriter::State {
    QString file;
    CatalogueWriterOptions options;
    Connection db;
    Statement inserts[std::size(kInserts)];

    // Every failure ends here with the engine's last error message appended. A null handle, which
    // opening leaves when it cannot allocate one, reports out of memory instead.
    [[noreturn]] void fail(const QString &what) const
    {
        throw CatalogueWriteError(QStringLiteral("%1: %2").arg(
            what, QString::fromUtf8(db ? sqlite3_errmsg(db.get()) : "out of memory")));
    }

    void execute(const char *sql)
    {
        if (sqlite3_exec(db.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(QStringLiteral("cannot run \"%1\"").arg(QString::fromUtf8(sql)));
    }

    void bind(sqlite3_stmt *statement, int index, const Value &value)
    {
        int rc = SQLITE_OK;
        // An int or qint32 argument converts to the qint64 alternative, so every integer column
        // binds as a 64-bit integer.
        if (const auto *integer = std::get_if<qint64>(&value)) {
            rc = sqlite3_bind_int64(statement, index, *integer);
        } else if (const auto *bytes = std::get_if<QByteArray>(&value)) {
            rc = sqlite3_bind_blob(statement, index, bytes->constData(), int(bytes->size()),
                                   SQLITE_TRANSIENT);
        } else {
            // The UTF-8 copy is a local, so it is bound with SQLITE_TRANSIENT and the engine
            // copies it before the local is freed; the blob above is bound the same way.
            const QByteArray utf8 = std::get<QString>(value).toUtf8();
            rc = sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()),
                                   SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK)
            fail(QStringLiteral("cannot bind a value"));
    }

    // Runs one of the inserts, prepared once, with the values bound in order.
    void runInsert(Insert which, std::initializer_list<Value> values)
    {
        // A statement is prepared on its first use and kept for the rest of the write. A failed
        // prepare leaves the slot null and throws.
        Statement &statement = inserts[which];
        if (!statement) {
            statement = prepareStatement(db.get(), kInserts[which]);
            if (!statement)
                fail(QStringLiteral("cannot prepare \"%1\"")
                         .arg(QString::fromUtf8(kInserts[which])));
        }
        // Parameters are numbered from 1 and bound in the order given, so the values must follow
        // the column list of the matching insert.
        int index = 1;
        for (const Value &value : values)
            bind(statement.get(), index++, value);
        if (sqlite3_step(statement.get()) != SQLITE_DONE)
            fail(QStringLiteral("cannot run \"%1\"").arg(QString::fromUtf8(kInserts[which])));
        // Resetting lets the next call rebind and step the same statement. Every call binds all
        // parameters, so no value from the previous row remains.
        sqlite3_reset(statement.get());
    }

    QString integrityCheck()
    {
        const Statement check = prepareStatement(db.get(), "PRAGMA integrity_check");
        // The first result row is the report: a sound file gives the single text ok, which finish
        // compares against.
        if (!check || sqlite3_step(check.get()) != SQLITE_ROW)
            fail(QStringLiteral("cannot check the catalogue"));
        return QString::fromUtf8(
            reinterpret_cast<const char *>(sqlite3_column_text(check.get(), 0)));
    }
};

CatalogueWriter::CatalogueWriter(const QString &file, const CatalogueWriterOptions &options)
    : m_state(std::make_unique<State>())
{
    State &state = *m_state;
    state.file = file;
    state.options = options;
    // An existing file is refused before anything is opened, so the writer never adds tables to an
    // older catalogue.
    if (QFile::exists(file))
        throw CatalogueWriteError(QStringLiteral("the catalogue %1 exists already").arg(file));
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The handle is stored even when opening failed, so that fail can read the engine's message
    // from it.
    state.db.reset(db);
    if (rc != SQLITE_OK)
        state.fail(QStringLiteral("cannot create the catalogue %1").arg(file));
    // Schema format 1, the oldest, for the old engine; it must be set
    // before the first table is created.
    sqlite3_db_config(db, SQLITE_DBCONFIG_LEGACY_FILE_FORMAT, 1, nullptr);
    // The page size takes effect only while the file is still empty, so it is set before any table
    // exists.
    state.execute(
        QStringLiteral("PRAGMA page_size = %1").arg(options.pageSize).toUtf8().constData());
    if (options.bulk)
        state.execute("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF");
    // The tables are created inside the same transaction that holds every row until finish
    // commits.
    state.execute("BEGIN");
    for (const char *table : kTables)
        state.execute(table);
}

CatalogueWriter::~CatalogueWriter() = default;

void CatalogueWriter::addCategory(qint32 id, const QString &name)
{
    m_state->runInsert(InsertCategory, {id, name});
}

// The values go in the order of the insert statement's columns.
void CatalogueWriter::addBook(const BookRecord &book)
{
    m_state->runInsert(InsertBook,
                       {book.ID, book.Name, book.TypeID, book.Num, book.BakNum, book.AltNum,
                        book.ApproveDept, book.ChiefDept, book.ApproveDate, book.StartDate,
                        book.ChiefUnit, book.PartUnit, book.Drafters, book.Path, book.DataID});
}

void CatalogueWriter::addPage(qint32 bookId, qint32 page, const QString &text)
{
    m_state->runInsert(InsertPage, {bookId, page, text});
}

void CatalogueWriter::addTree(const TreeRecord &tree)
{
    m_state->runInsert(InsertTree, {tree.ID, tree.Name});
}

void CatalogueWriter::addNode(const TreeNodeRecord &node)
{
    m_state->runInsert(InsertNode,
                       {node.ID, node.TreeID, node.ParentID, node.Name, node.BookID, node.PgBegin,
                        node.PgEnd, node.ImageID, qint32(node.TreeNodeTypeID)});
}

void CatalogueWriter::addPicture(const QByteArray &bitmap)
{
    m_state->runInsert(InsertPicture, {bitmap});
}

void CatalogueWriter::finish()
{
    State &state = *m_state;
    // Prepared statements are finalized first, because the engine will not close a connection that
    // still has unfinalized statements.
    for (Statement &statement : state.inserts)
        statement.reset();
    // Indexes are built after all rows are in, still inside the same transaction.
    if (state.options.indexes)
        for (const char *index : kIndexes)
            state.execute(index);
    state.execute("COMMIT");
    const QString check = state.integrityCheck();
    if (check != QLatin1String("ok"))
        throw CatalogueWriteError(
            QStringLiteral("the new catalogue fails its integrity check: %1").arg(check));
    // release hands the handle to sqlite3_close, so the State no longer refers to it once the file
    // is closed.
    if (sqlite3_close(state.db.release()) != SQLITE_OK)
        throw CatalogueWriteError(QStringLiteral("cannot close the catalogue %1").arg(state.file));
}

void checkOldEngineHeader(const QString &file, int pageSize)
{
    QFile catalogue(file);
    if (!catalogue.open(QIODevice::ReadOnly))
        throw CatalogueWriteError(QStringLiteral("cannot read %1").arg(file));
    // The fixed database header is the first 100 bytes, so a shorter read means the file is not a
    // database.
    const QByteArray header = catalogue.read(100);
    const auto fail = [&file](const QString &what) {
        throw CatalogueWriteError(
            QStringLiteral("%1 is not readable by SQLite 3.6.2: %2").arg(file, what));
    };
    if (header.size() < 100 || !header.startsWith(QByteArray("SQLite format 3\0", 16)))
        fail(QStringLiteral("no database header"));
    const unsigned storedPageSize = bigEndian(header, 16, 2);
    // A stored page size of 1 stands for 65536 in the file format. With pageSize 1024, the bytes
    // must be 04 00.
    if (int(storedPageSize == 1 ? 65536 : storedPageSize) != pageSize)
        fail(QStringLiteral("page size %1, not %2").arg(storedPageSize).arg(pageSize));
    // Bytes 18 and 19 are the write and read versions, and 1 means a rollback journal.
    if (header.at(18) != 1 || header.at(19) != 1)
        fail(QStringLiteral("file format versions %1/%2, not 1/1")
                 .arg(int(header.at(18)))
                 .arg(int(header.at(19))));
    const unsigned schemaFormat = bigEndian(header, 44, 4);
    if (schemaFormat < 1 || schemaFormat > 4)
        fail(QStringLiteral("schema format %1").arg(schemaFormat));
    if (bigEndian(header, 56, 4) != 1)
        fail(QStringLiteral("text encoding is not UTF-8"));
}
