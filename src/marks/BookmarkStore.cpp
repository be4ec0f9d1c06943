/*
 * Keeps bookmarks in one SQLite file per installation, which more than one process may use. The
 * constructor opens the file, checks it with isSound, sets it aside if it is damaged or foreign,
 * and creates the schema through prepareSchema. A store that failed keeps m_db null, so every
 * query returns empty or failure, with the reason in m_message. Each change runs in an IMMEDIATE
 * transaction and emits changed after commit; checkForChanges compares SQLite's data_version with
 * the last value seen to notice commits by other connections.
 */
#include "marks/BookmarkStore.h"

#include "storage/SqliteHandles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

namespace
{

// "PELK" in the file's header, so that no other program's database passes
// for a marks file.
constexpr int kApplicationId = 0x50454C4B;
constexpr int kSchemaVersion = 1;
// How long a change waits for another reader's transaction.
constexpr int kBusyTimeoutMs = 10000;

// Each statement is IF NOT EXISTS, so running it on every open leaves existing tables untouched.
// The UNIQUE key is the same four values bindClauseKey binds, and that key is what lets INSERT OR
// REPLACE replace a bookmark on the same clause.
const char *const kSchema = R"(
CREATE TABLE IF NOT EXISTS about(
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS bookmarks(
    id INTEGER PRIMARY KEY,
    book_id INTEGER NOT NULL,
    standard_number TEXT NOT NULL,
    standard_name TEXT NOT NULL,
    clause_kind TEXT NOT NULL,
    clause_number TEXT NOT NULL,
    commentary INTEGER NOT NULL,
    page INTEGER NOT NULL,
    clause_text TEXT NOT NULL,
    note TEXT NOT NULL,
    created TEXT NOT NULL,
    modified TEXT NOT NULL,
    UNIQUE(standard_number, clause_kind, clause_number, commentary));
)";

const QStringList kBookmarkColumns{
    "id",         "book_id", "standard_number", "standard_name", "clause_kind", "clause_number",
    "commentary", "page",    "clause_text",     "note",          "created",     "modified"};

// The column order matches the indexes 0 to 11 that bookmarkFrom reads.
const char *const kSelect = "SELECT id, book_id, standard_number, standard_name, clause_kind, "
                            "clause_number, commentary, page, clause_text, note, created, "
                            "modified FROM bookmarks";

QString columnText(sqlite3_stmt *statement, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    // A NULL column gives a null QString. The byte count is read after the text, so it refers to
    // the UTF-8 form.
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(statement, column)) : QString();
}

QString timeText(const QDateTime &time)
{
    // Converted to UTC first, so the stored text carries the Z that timeFrom relies on.
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QDateTime timeFrom(const QString &text)
{
    // Written with its "Z", so read back as UTC.
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

Bookmark bookmarkFrom(sqlite3_stmt *statement)
{
    Bookmark mark;
    mark.id = sqlite3_column_int64(statement, 0);
    mark.bookId = sqlite3_column_int(statement, 1);
    mark.standardNumber = columnText(statement, 2);
    mark.standardName = columnText(statement, 3);
    // An unknown kind word reads as a plain clause instead of failing the row.
    mark.clause.kind = clauseKindFromName(columnText(statement, 4)).value_or(ClauseKind::Clause);
    mark.clause.number = columnText(statement, 5);
    mark.commentary = sqlite3_column_int(statement, 6) != 0;
    mark.page = sqlite3_column_int(statement, 7);
    mark.clauseText = columnText(statement, 8);
    mark.note = columnText(statement, 9);
    mark.created = timeFrom(columnText(statement, 10));
    mark.modified = timeFrom(columnText(statement, 11));
    return mark;
}

void bindText(sqlite3_stmt *statement, int index, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because bytes is destroyed
    // when this function returns.
    sqlite3_bind_text(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

// Binds the key of a bookmark's clause to parameters 1 to 4.
void bindClauseKey(sqlite3_stmt *statement, const QString &standardNumber,
                   const ClauseNumber &clause, bool commentary)
{
    // Parameters 1 to 4 are shared by the lookup in find and by the insert statement, whose VALUES
    // list is ordered to match.
    bindText(statement, 1, standardNumber);
    bindText(statement, 2, clauseKindName(clause.kind));
    bindText(statement, 3, clause.number);
    sqlite3_bind_int(statement, 4, commentary ? 1 : 0);
}

bool isDamage(int rc)
{
    // Extended result codes are on, so the low byte is masked out to get the primary code; for
    // example, SQLITE_CORRUPT_VTAB reduces to SQLITE_CORRUPT.
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

// A transaction that rolls back unless committed.
class Transaction
{
public:
    explicit Transaction(sqlite3 *db) : m_db(db)
    {
        // IMMEDIATE takes the write lock first, so that two readers changing
        // at once wait for each other instead of failing halfway.
        m_open = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // A transaction that is left without a commit, through an early return, rolls back here.
    ~Transaction()
    {
        if (m_open)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    bool isOpen() const { return m_open; }
    bool commit()
    {
        // m_open is cleared whatever COMMIT returns, so the destructor issues no ROLLBACK after a
        // commit attempt.
        m_open = false;
        return sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    }

private:
    sqlite3 *m_db;
    bool m_open = false;
};

} // namespace

QString BookmarkStore::fileFor(const QString &installDir)
{
    QFileInfo info(installDir);
    // The canonical path resolves links, so two spellings of one folder share a marks file. It is
    // empty when the folder does not exist, and then the absolute path is used.
    const QString canonical =
        info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    // The first 24 hex digits of the SHA-256 of that path name the file, placed under pelk/marks
    // with a .db suffix.
    const QByteArray key =
        QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    // The generic folder, so that the reader and pelk-tool, two programs of
    // different names, find the same file.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return folder + QStringLiteral("/pelk/marks/") + QString::fromLatin1(key) +
           QStringLiteral(".db");
}

BookmarkStore::BookmarkStore(QString file, QString installDir, QObject *parent)
    : QObject(parent), m_file(std::move(file)), m_installDir(std::move(installDir))
{
    // A failure is not thrown: it leaves m_db null and the reason in m_message.
    open();
}

BookmarkStore::~BookmarkStore()
{
    if (m_db)
        sqlite3_close_v2(m_db);
}

// Opens the file; a damaged one is put aside once and a new one started.
bool BookmarkStore::open()
{
    // Creates the marks folder on first use, since SQLite creates the file but not its folders.
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    // The second pass runs on the new file started after the first was put aside, so a file that
    // fails again ends the loop instead of renaming files forever.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!openFile())
            return false;
        if (isSound()) {
            if (prepareSchema())
                return true;
            // A whole file that cannot be written (a full disk, a folder
            // made read-only) is kept as it is.
            sqlite3_close_v2(m_db);
            m_db = nullptr;
            m_message = QStringLiteral("无法写入书签文件 %1：%2")
                            .arg(QDir::toNativeSeparators(m_file), m_message);
            return false;
        }
        // isSound clears m_db only for a failure that is not damage. A handle still open means the
        // file is damaged, foreign or has the wrong columns, and it is closed and renamed.
        if (!m_db)
            return false; // not damage: the reason is in m_message
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        putAside(m_message);
    }
    m_message = QStringLiteral("无法使用书签文件 %1").arg(QDir::toNativeSeparators(m_file));
    return false;
}

bool BookmarkStore::openFile()
{
    // sqlite3_open_v2 can return a handle even when it fails, so the handle is closed before it is
    // cleared.
    const int rc = sqlite3_open_v2(m_file.toUtf8().constData(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        m_message =
            QStringLiteral("无法打开书签文件 %1：%2")
                .arg(QDir::toNativeSeparators(m_file), QString::fromUtf8(sqlite3_errstr(rc)));
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return false;
    }
    // While another process holds the write lock, statements retry for up to 10 s before they
    // return SQLITE_BUSY.
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    // These extended codes are what isDamage masks down.
    sqlite3_extended_result_codes(m_db, 1);
    return true;
}

// Whether the file is a whole marks file, or a new empty one. Sets
// m_message to why not; closes nothing.
bool BookmarkStore::isSound()
{
    int rc = SQLITE_OK;
    // integrity_check returns a single row reading ok for a sound file; otherwise its first row
    // describes the problem and becomes the message.
    Statement check = prepareStatement(m_db, "PRAGMA integrity_check", &rc);
    if (check)
        rc = sqlite3_step(check.get());
    if (rc != SQLITE_ROW) {
        m_message = QString::fromUtf8(sqlite3_errstr(rc));
        if (!isDamage(rc)) {
            // Busy or unreadable is no damage: the file is left as it is.
            m_message = QStringLiteral("无法读取书签文件 %1：%2")
                            .arg(QDir::toNativeSeparators(m_file), m_message);
            sqlite3_close_v2(m_db);
            m_db = nullptr;
        }
        return false;
    }
    if (columnText(check.get(), 0) != QLatin1String("ok")) {
        m_message = columnText(check.get(), 0);
        return false;
    }
    check.reset();
    Statement ids = prepareStatement(m_db, "PRAGMA application_id");
    // -1 stands for an id that could not be read, and it matches neither the new-file case nor
    // kApplicationId.
    const int appId =
        ids && sqlite3_step(ids.get()) == SQLITE_ROW ? sqlite3_column_int(ids.get(), 0) : -1;
    ids.reset();
    Statement tables = prepareStatement(m_db, "SELECT count(*) FROM sqlite_schema");
    const int tableCount = tables && sqlite3_step(tables.get()) == SQLITE_ROW
                               ? sqlite3_column_int(tables.get(), 0)
                               : -1;
    tables.reset();
    // A file with no tables and an application_id of 0 is one SQLite has just created. Any other
    // file must carry the PELK id and the exact columns.
    if (tableCount == 0 && appId == 0)
        return true; // a new file
    if (appId != kApplicationId) {
        m_message = QStringLiteral("不是 PELK 的书签文件");
        return false;
    }
    // A file that has the id but no bookmarks table gives an empty list and fails this check.
    Statement columns = prepareStatement(m_db, "SELECT name FROM pragma_table_info('bookmarks')");
    QStringList names;
    while (columns && sqlite3_step(columns.get()) == SQLITE_ROW)
        names << columnText(columns.get(), 0);
    if (names != kBookmarkColumns) {
        m_message = QStringLiteral("书签表的列不对");
        return false;
    }
    return true;
}

bool BookmarkStore::prepareSchema()
{
    // The write-ahead log with a full sync on every commit: a commit that
    // returned is on the disk, and a write cut short is never seen.
    if (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=FULL"))
        return false;
    Transaction transaction(m_db);
    if (!transaction.isOpen() || !exec(kSchema))
        return false;
    const QString pragmas = QStringLiteral("PRAGMA application_id=%1; PRAGMA user_version=%2;")
                                .arg(kApplicationId)
                                .arg(kSchemaVersion);
    if (!exec(pragmas.toUtf8().constData()))
        return false;
    // The installation folder is recorded in the about table, replacing any earlier value; an
    // empty folder writes nothing.
    if (!m_installDir.isEmpty()) {
        Statement about = prepareStatement(
            m_db, "INSERT OR REPLACE INTO about(key, value) VALUES('installation', ?1)");
        bindText(about.get(), 1, m_installDir);
        if (!about || sqlite3_step(about.get()) != SQLITE_DONE)
            return false;
    }
    if (!transaction.commit())
        return false;
    // The baseline that checkForChanges compares against.
    m_seenVersion = dataVersion();
    return true;
}

// Renames the damaged file and its log aside, with the time in their names,
// and says so in m_message.
void BookmarkStore::putAside(const QString &why)
{
    // The stamp is local time to the second, so two files put aside within the same second share a
    // name, and the remove below lets the later one take it.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    const QString aside = m_file + QStringLiteral(".damaged-") + stamp;
    // QFile::rename does not replace an existing file, so any old file with that name is removed
    // first.
    QFile::remove(aside);
    QFile::rename(m_file, aside);
    // A log left beside a new file would be read into it.
    if (QFile::exists(m_file + QStringLiteral("-wal"))) {
        QFile::remove(aside + QStringLiteral("-wal"));
        QFile::rename(m_file + QStringLiteral("-wal"), aside + QStringLiteral("-wal"));
    }
    // The shared-memory index is deleted rather than kept; SQLite creates a new one for the new
    // file.
    QFile::remove(m_file + QStringLiteral("-shm"));
    m_message = QStringLiteral("书签文件已损坏（%1），已改名为 %2 保留，并新建了书签文件。")
                    .arg(why, QDir::toNativeSeparators(aside));
}

bool BookmarkStore::exec(const char *sql)
{
    // Runs each statement in sql in turn; on failure, SQLite's last error message replaces
    // m_message.
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        m_message = QString::fromUtf8(sqlite3_errmsg(m_db));
    return rc == SQLITE_OK;
}

qint64 BookmarkStore::dataVersion() const
{
    Statement version = prepareStatement(m_db, "PRAGMA data_version");
    return version && sqlite3_step(version.get()) == SQLITE_ROW
               ? sqlite3_column_int64(version.get(), 0)
               : 0;
}

QList<Bookmark> BookmarkStore::all() const
{
    QList<Bookmark> marks;
    if (!m_db)
        return marks;
    Statement select = prepareStatement(m_db, kSelect);
    while (select && sqlite3_step(select.get()) == SQLITE_ROW)
        marks << bookmarkFrom(select.get());
    // Rows arrive in table order and are sorted here; stable_sort keeps rows that compare equal in
    // the order SQLite returned them.
    std::stable_sort(marks.begin(), marks.end(), bookmarkLess);
    return marks;
}

std::optional<Bookmark> BookmarkStore::find(const QString &standardNumber,
                                            const ClauseNumber &clause, bool commentary) const
{
    if (!m_db)
        return std::nullopt;
    const QByteArray sql = QByteArray(kSelect) +
                           " WHERE standard_number=?1 AND clause_kind=?2 AND clause_number=?3 "
                           "AND commentary=?4";
    Statement select = prepareStatement(m_db, sql.constData());
    if (!select)
        return std::nullopt;
    bindClauseKey(select.get(), standardNumber, clause, commentary);
    // The UNIQUE key allows at most one matching row, so a single step is enough.
    if (sqlite3_step(select.get()) != SQLITE_ROW)
        return std::nullopt;
    return bookmarkFrom(select.get());
}

// Writes the bookmark inside the caller's transaction; a bookmark on the
// same clause is replaced.
std::optional<Bookmark> BookmarkStore::insert(const Bookmark &mark, bool keepId)
{
    // Missing times are filled in: created from now, and modified from created.
    Bookmark stored = mark;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (!stored.created.isValid())
        stored.created = now;
    if (!stored.modified.isValid())
        stored.modified = stored.created;
    // Parameters 1 to 4 carry the clause key, so bindClauseKey serves this statement too. ?5 left
    // unbound is NULL, and a NULL id makes SQLite choose a new rowid.
    Statement insert = prepareStatement(
        m_db, "INSERT OR REPLACE INTO bookmarks(id, book_id, standard_number, standard_name, "
              "clause_kind, clause_number, commentary, page, clause_text, note, created, "
              "modified) VALUES(?5, ?6, ?1, ?7, ?2, ?3, ?4, ?8, ?9, ?10, ?11, ?12)");
    if (!insert)
        return std::nullopt;
    bindClauseKey(insert.get(), stored.standardNumber, stored.clause, stored.commentary);
    // With keepId the old id is reused, so a bookmark put back returns under the same id. OR
    // REPLACE also drops any other row that has that id or the same clause key.
    if (keepId && stored.id > 0)
        sqlite3_bind_int64(insert.get(), 5, stored.id);
    sqlite3_bind_int(insert.get(), 6, stored.bookId);
    bindText(insert.get(), 7, stored.standardName);
    sqlite3_bind_int(insert.get(), 8, stored.page);
    bindText(insert.get(), 9, stored.clauseText);
    bindText(insert.get(), 10, stored.note);
    bindText(insert.get(), 11, timeText(stored.created));
    bindText(insert.get(), 12, timeText(stored.modified));
    if (sqlite3_step(insert.get()) != SQLITE_DONE)
        return std::nullopt;
    // After OR REPLACE the row's id is the last inserted rowid, including when keepId bound it.
    stored.id = sqlite3_last_insert_rowid(m_db);
    // The times make a round trip through the stored text, so the returned bookmark equals what
    // all() would read back, with milliseconds and UTC.
    stored.created = timeFrom(timeText(stored.created));
    stored.modified = timeFrom(timeText(stored.modified));
    return stored;
}

BookmarkStore::Toggled BookmarkStore::toggle(const Bookmark &mark, Bookmark *changed)
{
    if (!m_db)
        return Toggled::Failed;
    Transaction transaction(m_db);
    if (!transaction.isOpen())
        return Toggled::Failed;
    Toggled result = Toggled::Failed;
    // The lookup runs inside the write transaction, so no other process can add or remove this
    // clause between the check and the change.
    std::optional<Bookmark> done = find(mark.standardNumber, mark.clause, mark.commentary);
    if (done) {
        Statement remove = prepareStatement(m_db, "DELETE FROM bookmarks WHERE id=?1");
        sqlite3_bind_int64(remove.get(), 1, done->id);
        if (!remove || sqlite3_step(remove.get()) != SQLITE_DONE)
            return Toggled::Failed;
        result = Toggled::Removed;
    } else {
        Bookmark fresh = mark;
        // A new mark never takes the caller's id or times, and insert stamps both times with now.
        fresh.id = 0;
        fresh.created = fresh.modified = QDateTime();
        done = insert(fresh, false);
        if (!done)
            return Toggled::Failed;
        result = Toggled::Added;
    }
    if (!transaction.commit())
        return Toggled::Failed;
    // *changed receives the removed bookmark or the stored one, and only after a successful
    // commit.
    if (changed)
        *changed = *done;
    noteChange();
    return result;
}

std::optional<Bookmark> BookmarkStore::add(const Bookmark &mark)
{
    if (!m_db)
        return std::nullopt;
    Transaction transaction(m_db);
    if (!transaction.isOpen())
        return std::nullopt;
    Bookmark fresh = mark;
    // The caller's id stays in fresh, but insert is told not to bind it, so SQLite chooses a new
    // id.
    fresh.created = fresh.modified = QDateTime();
    std::optional<Bookmark> stored = insert(fresh, false);
    if (!stored || !transaction.commit())
        return std::nullopt;
    noteChange();
    return stored;
}

std::optional<Bookmark> BookmarkStore::remove(qint64 id)
{
    if (!m_db)
        return std::nullopt;
    Transaction transaction(m_db);
    if (!transaction.isOpen())
        return std::nullopt;
    // The whole row is read before the delete, so the caller gets back a bookmark that restore can
    // put back under the same id.
    Statement select = prepareStatement(m_db, (QByteArray(kSelect) + " WHERE id=?1").constData());
    sqlite3_bind_int64(select.get(), 1, id);
    if (!select || sqlite3_step(select.get()) != SQLITE_ROW)
        return std::nullopt;
    const Bookmark removed = bookmarkFrom(select.get());
    select.reset();
    Statement remove = prepareStatement(m_db, "DELETE FROM bookmarks WHERE id=?1");
    sqlite3_bind_int64(remove.get(), 1, id);
    if (!remove || sqlite3_step(remove.get()) != SQLITE_DONE || !transaction.commit())
        return std::nullopt;
    noteChange();
    return removed;
}

bool BookmarkStore::restore(const Bookmark &mark)
{
    if (!m_db)
        return false;
    Transaction transaction(m_db);
    // With keepId the mark returns with its old id and its stored times, because insert fills in
    // only times that are invalid.
    if (!transaction.isOpen() || !insert(mark, true) || !transaction.commit())
        return false;
    noteChange();
    return true;
}

bool BookmarkStore::setNote(qint64 id, const QString &note)
{
    if (!m_db)
        return false;
    Statement update =
        prepareStatement(m_db, "UPDATE bookmarks SET note=?1, modified=?2 WHERE id=?3");
    if (!update)
        return false;
    bindText(update.get(), 1, note);
    // modified records the time of the note's change in UTC; created is left alone.
    bindText(update.get(), 2, timeText(QDateTime::currentDateTimeUtc()));
    // sqlite3_changes then reveals an id that matches no row, which fails without emitting the
    // signal.
    sqlite3_bind_int64(update.get(), 3, id);
    // One statement outside a transaction is a transaction of its own.
    if (sqlite3_step(update.get()) != SQLITE_DONE || sqlite3_changes(m_db) == 0)
        return false;
    noteChange();
    return true;
}

bool BookmarkStore::checkForChanges()
{
    if (!m_db)
        return false;
    // data_version moves when another connection commits to the file, not for this store's own
    // writes, which emit changed through noteChange instead.
    const qint64 version = dataVersion();
    if (version == m_seenVersion)
        return false;
    m_seenVersion = version;
    emit changed();
    return true;
}

void BookmarkStore::noteChange()
{
    // Emits changed for a write made by this store, after its commit.
    emit changed();
}
