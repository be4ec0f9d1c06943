// The user's bookmarks of one installation, kept in a SQLite file of the
// user's data folder (docs/bookmarks.md), never in the installation, which
// may be read-only or shared.
//
// Every change is one short transaction, committed with a full sync before
// the call returns, so a reader killed at any moment loses at most the
// change in flight. Several readers may hold the file at once: each change
// waits for the others' and reads nothing it did not write itself, and
// checkForChanges() sees what the others committed. A file that is no
// database, fails its integrity check or holds another schema is renamed
// aside and a new one started; message() says so.
#pragma once

#include "marks/Bookmark.h"

#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

struct sqlite3;

class BookmarkStore : public QObject
{
    Q_OBJECT

public:
    // The marks file of the installation in installDir:
    // $XDG_DATA_HOME/pelk/marks/<key>.db, the key taken from the folder's
    // canonical path.
    static QString fileFor(const QString &installDir);

    // Opens (or starts) the file; installDir is recorded in it for whoever
    // reads it by hand.
    explicit BookmarkStore(QString file, QString installDir = {}, QObject *parent = nullptr);
    ~BookmarkStore() override;

    const QString &file() const { return m_file; }
    bool isOpen() const { return m_db != nullptr; }
    // What the user should be told about the file: it was damaged and put
    // aside, or it cannot be opened. Empty when all is well.
    const QString &message() const { return m_message; }

    // Every bookmark, in bookmarkLess order.
    QList<Bookmark> all() const;
    // The bookmark of that clause of that standard, if any.
    std::optional<Bookmark> find(const QString &standardNumber, const ClauseNumber &clause,
                                 bool commentary) const;

    enum class Toggled { Added, Removed, Failed };
    // Adds the bookmark, or removes the one already on its clause; *changed
    // gets the bookmark added or removed (with its id and times).
    Toggled toggle(const Bookmark &mark, Bookmark *changed = nullptr);
    // Stores a new bookmark (or replaces the one on its clause); the stored
    // one, or nothing when it could not be written.
    std::optional<Bookmark> add(const Bookmark &mark);
    // Removes it; the bookmark as it was, for restore().
    std::optional<Bookmark> remove(qint64 id);
    // Puts a removed bookmark back as it was, with its id, times and note.
    bool restore(const Bookmark &mark);
    bool setNote(qint64 id, const QString &note);

    // Whether another connection committed since this one last looked; emits
    // changed() when it did. Cheap: asks the engine for a counter.
    bool checkForChanges();

signals:
    // The bookmarks changed, here or in another reader.
    void changed();

private:
    bool open();
    bool openFile();
    bool isSound();
    bool prepareSchema();
    void putAside(const QString &why);
    bool exec(const char *sql);
    qint64 dataVersion() const;
    std::optional<Bookmark> insert(const Bookmark &mark, bool keepId);
    void noteChange();

    QString m_file;
    QString m_installDir;
    QString m_message;
    sqlite3 *m_db = nullptr;
    qint64 m_seenVersion = 0;
};
