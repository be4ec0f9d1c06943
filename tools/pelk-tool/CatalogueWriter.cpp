/*
 * Creates a new SQLite catalogue meant for an older engine and checks the header of the finished
 * file. writePlainCatalogue refuses a file that already exists and opens it through Writer in the
 * legacy format. It sets the page size, then in one transaction creates the fixed schema and
 * inserts categories, books with their page texts, trees, nodes and the optional picture. After
 * committing it runs an integrity check and closes the file. Writer owns the connection and turns
 * every SQLite failure into a ToolError that carries SQLite's message. checkOldEngineHeader reads
 * the file's first 100 bytes and compares their fields against what that engine accepts.
 */
#include "CatalogueWriter.h"

#include "ToolContext.h"

#include <QFile>
#include <QVariant>
#include <memory>
#include <sqlite3.h>

namespace
{

// INTEGER PRIMARY KEY columns are the row id itself, so they need no
// automatic index (whose stored name the old engine's build would spell
// differently); no UNIQUE, AUTOINCREMENT or ANALYZE for the same reason.
const char *const schema[] = {
    "CREATE TABLE booktypedict (id INTEGER PRIMARY KEY, name TEXT NOT NULL)",
    "CREATE TABLE books (ID INTEGER PRIMARY KEY, Name TEXT NOT NULL, TypeID INTEGER NOT NULL, "
    "Num TEXT NOT NULL, BakNum TEXT NOT NULL, AltNum TEXT NOT NULL, ApproveDept TEXT NOT NULL, "
    "ChiefDept TEXT NOT NULL, ApproveDate TEXT NOT NULL, StartDate TEXT NOT NULL, "
    "ChiefUnit TEXT NOT NULL, PartUnit TEXT NOT NULL, Drafters TEXT NOT NULL, "
    "Path TEXT NOT NULL, DataID INTEGER NOT NULL)",
    "CREATE TABLE tree (ID INTEGER PRIMARY KEY, Name TEXT NOT NULL)",
    "CREATE TABLE treenode (ID INTEGER PRIMARY KEY, treeid INTEGER NOT NULL, "
    "ParentID INTEGER NOT NULL, Name TEXT NOT NULL, BookID INTEGER NOT NULL, "
    "PgBegin INTEGER NOT NULL, PgEnd INTEGER NOT NULL, ImageID INTEGER NOT NULL, "
    "TreeNodeTypeID INTEGER NOT NULL)",
    "CREATE TABLE BookContent (BookID INTEGER NOT NULL, Page INTEGER NOT NULL, "
    "Content TEXT NOT NULL)",
    "CREATE TABLE dbinfo (picture BLOB)",
    // The reader loads a tree level by (treeid, ParentID) and a book's pages by BookID.
    "CREATE INDEX treenode_level ON treenode (treeid, ParentID)",
    "CREATE INDEX BookContent_book ON BookContent (BookID, Page)",
};

// These deleters release the connection and each prepared statement on every path, including when
// a ToolError is thrown.
struct DatabaseCloser {
    void operator()(sqlite3 *db) const { sqlite3_close(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;

class Writer
{
public:
    explicit Writer(const QString &file)
    {
        sqlite3 *db = nullptr;
        const int rc = sqlite3_open_v2(file.toUtf8().constData(), &db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // The handle is taken before rc is checked, so fail can report sqlite3_errmsg and the
        // deleter closes a half-opened connection; a null handle means SQLite could not allocate
        // one.
        m_db.reset(db);
        if (rc != SQLITE_OK)
            fail(QStringLiteral("cannot create the catalogue %1").arg(file));
        // Schema format 1, the oldest, for the old engine; it must be set
        // before the first table is created.
        sqlite3_db_config(m_db.get(), SQLITE_DBCONFIG_LEGACY_FILE_FORMAT, 1, nullptr);
    }

    void execute(const QString &sql)
    {
        if (sqlite3_exec(m_db.get(), sql.toUtf8().constData(), nullptr, nullptr, nullptr) !=
            SQLITE_OK)
            fail(QStringLiteral("cannot run \"%1\"").arg(sql));
    }

    // Runs one INSERT with the given values bound in order.
    void insert(const char *sql, const QVariantList &values)
    {
        sqlite3_stmt *raw = nullptr;
        // A length of -1 makes SQLite read sql up to its terminating NUL.
        if (sqlite3_prepare_v2(m_db.get(), sql, -1, &raw, nullptr) != SQLITE_OK)
            fail(QStringLiteral("cannot prepare \"%1\"").arg(QString::fromUtf8(sql)));
        // From here on the guard finalizes the statement, even when bind or step throws.
        const std::unique_ptr<sqlite3_stmt, StatementFinalizer> statement(raw);
        // SQLite parameters are numbered from 1, so value i goes to parameter i + 1.
        for (int i = 0; i < values.size(); ++i)
            bind(statement.get(), i + 1, values.at(i));
        // An INSERT returns no rows, so anything other than SQLITE_DONE, such as a NOT NULL
        // violation, counts as failure.
        if (sqlite3_step(statement.get()) != SQLITE_DONE)
            fail(QStringLiteral("cannot run \"%1\"").arg(QString::fromUtf8(sql)));
    }

    QString integrityCheck()
    {
        sqlite3_stmt *raw = nullptr;
        if (sqlite3_prepare_v2(m_db.get(), "PRAGMA integrity_check", -1, &raw, nullptr) !=
            SQLITE_OK)
            fail(QStringLiteral("cannot check the catalogue"));
        const std::unique_ptr<sqlite3_stmt, StatementFinalizer> statement(raw);
        // Only the first row is read: it is "ok" when nothing is wrong, or otherwise the first
        // problem found.
        if (sqlite3_step(statement.get()) != SQLITE_ROW)
            fail(QStringLiteral("cannot check the catalogue"));
        return QString::fromUtf8(
            reinterpret_cast<const char *>(sqlite3_column_text(statement.get(), 0)));
    }

    void close()
    {
        // The pointer is released before closing so the destructor never closes the handle a
        // second time.
        if (sqlite3_close(m_db.release()) != SQLITE_OK)
            throw ToolError(QStringLiteral("cannot close the catalogue"));
    }

private:
    [[noreturn]] void fail(const QString &what)
    {
        // m_db is null only when sqlite3_open_v2 produced no handle at all, which is why the
        // message then reads out of memory.
        throw ToolError(QStringLiteral("%1: %2").arg(
            what, QString::fromUtf8(m_db ? sqlite3_errmsg(m_db.get()) : "out of memory")));
    }

    void bind(sqlite3_stmt *statement, int index, const QVariant &value)
    {
        // Only Int and QByteArray values get their own binding; any other type, a qint64 or bool
        // for instance, is bound as the text of toString().
        int rc = SQLITE_OK;
        if (value.typeId() == QMetaType::Int) {
            rc = sqlite3_bind_int(statement, index, value.toInt());
        } else if (value.typeId() == QMetaType::QByteArray) {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because bytes and
            // utf8 are destroyed at the end of their branch, before the step runs.
            rc = sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()),
                                   SQLITE_TRANSIENT);
        } else {
            const QByteArray utf8 = value.toString().toUtf8();
            rc = sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()),
                                   SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK)
            fail(QStringLiteral("cannot bind a value"));
    }

    Database m_db;
};

// This runs inside the transaction opened by writePlainCatalogue, so a failed insert leaves none
// of the rows committed.
void insertRows(Writer &writer, const CatalogueContent &content)
{
    const PackManifest &manifest = content.manifest;
    for (const PackCategory &category : manifest.categories)
        writer.insert("INSERT INTO booktypedict (id, name) VALUES (?, ?)",
                      {category.id, category.name});
    for (const PackBook &book : manifest.books) {
        writer.insert("INSERT INTO books (ID, Name, TypeID, Num, BakNum, AltNum, ApproveDept, "
                      "ChiefDept, ApproveDate, StartDate, ChiefUnit, PartUnit, Drafters, Path, "
                      "DataID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                      {book.id, book.name, book.typeId, book.num, book.bakNum, book.altNum,
                       book.approveDept, book.chiefDept, book.approveDate, book.startDate,
                       book.chiefUnit, book.partUnit, book.drafters, book.path, book.dataId});
        // value() returns an empty list for a book with no texts, so that book gets no BookContent
        // rows; pages are numbered from 1, so the third text is stored as Page 3.
        const QStringList pages = content.pageTexts.value(book.id);
        for (int page = 0; page < pages.size(); ++page)
            writer.insert("INSERT INTO BookContent (BookID, Page, Content) VALUES (?, ?, ?)",
                          {book.id, page + 1, pages.at(page)});
    }
    for (const PackTree &tree : manifest.trees)
        writer.insert("INSERT INTO tree (ID, Name) VALUES (?, ?)", {tree.id, tree.name});
    for (const PackNode &node : manifest.nodes)
        writer.insert("INSERT INTO treenode (ID, treeid, ParentID, Name, BookID, PgBegin, PgEnd, "
                      "ImageID, TreeNodeTypeID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                      {node.id, node.treeId, node.parentId, node.name, node.bookId, node.pgBegin,
                       node.pgEnd, node.imageId, node.typeId});
    // dbinfo gets one row, or none when the picture is empty.
    if (!content.picture.isEmpty())
        writer.insert("INSERT INTO dbinfo (picture) VALUES (?)", {content.picture});
}

// Reads size bytes from offset as one big-endian number, up to four bytes; for example 0x10 0x00
// gives 4096. Callers index only within the 100-byte header, whose length is checked first.
unsigned bigEndian(const QByteArray &bytes, int offset, int size)
{
    unsigned value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes.at(offset + i));
    return value;
}

} // namespace

void writePlainCatalogue(const QString &file, const CatalogueContent &content)
{
    // The writer has to start from an empty file: on an existing database the CREATE TABLE
    // statements would fail.
    if (QFile::exists(file))
        throw ToolError(QStringLiteral("the catalogue %1 exists already").arg(file));
    Writer writer(file);
    // The page size only takes effect while the database holds nothing, so it is set before the
    // first CREATE; checkOldEngineHeader later expects this same value.
    writer.execute(QStringLiteral("PRAGMA page_size = %1").arg(content.manifest.pageSize));
    writer.execute(QStringLiteral("BEGIN"));
    for (const char *statement : schema)
        writer.execute(QString::fromLatin1(statement));
    insertRows(writer, content);
    writer.execute(QStringLiteral("COMMIT"));
    // The check runs after COMMIT, so it inspects what was actually stored.
    const QString check = writer.integrityCheck();
    if (check != QLatin1String("ok"))
        throw ToolError(
            QStringLiteral("the new catalogue fails its integrity check: %1").arg(check));
    writer.close();
}

void checkOldEngineHeader(const QString &file, int pageSize)
{
    QFile catalogue(file);
    if (!catalogue.open(QIODevice::ReadOnly))
        throw ToolError(QStringLiteral("cannot read %1").arg(file));
    // SQLite keeps its database header in the first 100 bytes, with every multi-byte field stored
    // big-endian.
    const QByteArray header = catalogue.read(100);
    // The lambda always throws, so each call to fail ends the check.
    const auto fail = [&file](const QString &what) {
        throw ToolError(QStringLiteral("%1 is not readable by SQLite 3.6.2: %2").arg(file, what));
    };
    // The 16-byte magic string includes its trailing NUL, which is why the length is given
    // explicitly rather than read from the literal.
    if (header.size() < 100 || !header.startsWith(QByteArray("SQLite format 3\0", 16)))
        fail(QStringLiteral("no database header"));
    const unsigned storedPageSize = bigEndian(header, 16, 2);
    // Two bytes cannot hold 65536, so the header stores it as 1; for example, a pageSize of 1024
    // is stored as 0x04 0x00.
    if (int(storedPageSize == 1 ? 65536 : storedPageSize) != pageSize)
        fail(QStringLiteral("page size %1, not %2").arg(storedPageSize).arg(pageSize));
    // Bytes 18 and 19 hold the write and read versions; 1 marks the rollback journal, and 2 would
    // mark WAL.
    if (header.at(18) != 1 || header.at(19) != 1)
        fail(QStringLiteral("file format versions %1/%2, not 1/1")
                 .arg(int(header.at(18)))
                 .arg(int(header.at(19))));
    // The schema format number sits at offset 44; values 1 to 4 are accepted.
    const unsigned schemaFormat = bigEndian(header, 44, 4);
    if (schemaFormat < 1 || schemaFormat > 4)
        fail(QStringLiteral("schema format %1").arg(schemaFormat));
    // The text encoding sits at offset 56, where 1 is UTF-8 and 2 or 3 would be UTF-16.
    if (bigEndian(header, 56, 4) != 1)
        fail(QStringLiteral("text encoding is not UTF-8"));
}
