// The marks file: the toggle, undoing a removal, a damaged file put aside,
// two readers writing at once, and a writer killed mid-change.
#include "marks/BookmarkStore.h"
#include "marks/MarksFixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

namespace
{

// Each test gets a fresh temporary folder, and file() points into its marks subfolder, which does
// not exist yet; the toggle test makes no folder, so opening the store must create it.
class MarksFile : public ::testing::Test
{
protected:
    QString file() const { return dir.filePath(QStringLiteral("marks/one.db")); }

    QTemporaryDir dir;
};

// Numbers come in list order, with 说明 added for a commentary mark, so one list checks both the
// order and which marks are commentary.
QStringList clauseNumbers(const QList<Bookmark> &marks)
{
    QStringList numbers;
    for (const Bookmark &mark : marks)
        numbers << mark.clause.number + (mark.commentary ? QStringLiteral("说明") : QString());
    return numbers;
}

TEST_F(MarksFile, ToggleAddsThenRemovesTheClausesMarkAndKeepsClauseOrder)
{
    BookmarkStore store(file(), QStringLiteral("/opt/lib"));
    ASSERT_TRUE(store.isOpen()) << store.message().toStdString();
    EXPECT_TRUE(store.message().isEmpty());
    Bookmark added;
    // The out-parameter receives the mark as stored, with a positive id and a valid creation time.
    EXPECT_EQ(store.toggle(sampleMark("4.1.10"), &added), BookmarkStore::Toggled::Added);
    EXPECT_GT(added.id, 0);
    EXPECT_TRUE(added.created.isValid());
    EXPECT_EQ(store.toggle(sampleMark("4.1.9")), BookmarkStore::Toggled::Added);
    Bookmark commentary = sampleMark("4.1.9");
    commentary.commentary = true;
    EXPECT_EQ(store.toggle(commentary), BookmarkStore::Toggled::Added);
    EXPECT_EQ(store.toggle(sampleMark("2.0.1", {}, "GB 50011-2010")),
              BookmarkStore::Toggled::Added);
    // Within a standard, clauses sort number part by number part, so 4.1.9 precedes 4.1.10, though
    // a string comparison would put '1' before '9'; commentary marks follow the clauses, and the
    // other standard's mark comes last.
    EXPECT_EQ(clauseNumbers(store.all()), QStringList({"4.1.9", "4.1.10", "4.1.9说明", "2.0.1"}));

    // The second toggle of a clause takes its mark off, whatever the note.
    ASSERT_TRUE(store.setNote(added.id, QStringLiteral("看保护层")));
    Bookmark removed;
    EXPECT_EQ(store.toggle(sampleMark("4.1.10"), &removed), BookmarkStore::Toggled::Removed);
    EXPECT_EQ(removed.note, QStringLiteral("看保护层"));
    // The last argument of find selects the commentary mark: 4.1.9's commentary is found, while
    // the plain 4.1.10 is gone.
    EXPECT_FALSE(store.find("GB 50010-2010", {ClauseKind::Clause, "4.1.10"}, false));
    EXPECT_TRUE(store.find("GB 50010-2010", {ClauseKind::Clause, "4.1.9"}, true));

    // A new connection reads what was committed.
    BookmarkStore again(file());
    EXPECT_EQ(clauseNumbers(again.all()), QStringList({"4.1.9", "4.1.9说明", "2.0.1"}));
}

TEST_F(MarksFile, RestoreBringsBackARemovedMarkAsItWas)
{
    BookmarkStore store(file());
    const std::optional<Bookmark> stored = store.add(sampleMark("4.1.3"));
    ASSERT_TRUE(stored);
    ASSERT_TRUE(store.setNote(stored->id, QStringLiteral("第一行\n第二行")));
    const Bookmark before = store.all().value(0);
    ASSERT_EQ(before.note, QStringLiteral("第一行\n第二行"));

    const std::optional<Bookmark> removed = store.remove(before.id);
    ASSERT_TRUE(removed);
    // remove hands back the whole mark, note included, and restore takes that same value and
    // brings back a mark equal to it.
    EXPECT_EQ(*removed, before);
    EXPECT_TRUE(store.all().isEmpty());
    EXPECT_FALSE(store.remove(before.id)); // gone already

    ASSERT_TRUE(store.restore(*removed));
    EXPECT_EQ(store.all(), QList<Bookmark>{before});
}

// Bytes that no reader could take for a marks file, each put aside whole.
struct Damage {
    const char *name;
    void (*make)(const QString &file);
};

void writeBytes(const QString &file, const QByteArray &bytes)
{
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
}

// Runs SQL over a plain SQLite connection of its own, which creates the file if it is absent; a
// failing statement fails the test with SQLite's message.
void runSql(const QString &file, const char *sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// A marks file of many bookmarks with the middle of its pages overwritten.
void makeTornMarksFile(const QString &file)
{
    {
        // The braces close the store before the file is checkpointed and overwritten.
        BookmarkStore store(file);
        for (int i = 0; i < 300; ++i)
            store.add(sampleMark(QStringLiteral("1.0.%1").arg(i), QString(200, QChar(u'注'))));
    }
    // Folds any write-ahead log into the main file and leaves WAL mode, so the bytes overwritten
    // next are the only copy of those pages.
    runSql(file, "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE");
    QFile torn(file);
    ASSERT_TRUE(torn.open(QIODevice::ReadWrite));
    // Writing 8 × 4096 = 32,768 bytes from offset 12,288 ends at 45,056, inside a file of more
    // than 65,536 bytes, so the write damages the middle and does not extend the file.
    ASSERT_GT(torn.size(), 16 * 4096);
    torn.seek(4096 * 3);
    torn.write(QByteArray(4096 * 8, '\x5a'));
}

const Damage kDamages[] = {
    {"text", [](const QString &f) { writeBytes(f, "书签\nnot a database at all\n"); }},
    {"sqlite header, garbage after",
     [](const QString &f) {
         // The explicit length of 16 keeps the header's final NUL, where the plain char-pointer
         // constructor would stop.
         writeBytes(f, QByteArray("SQLite format 3\0", 16) + QByteArray(5000, '\x7f'));
     }},
    {"another program's database",
     [](const QString &f) { runSql(f, "CREATE TABLE notes(x); INSERT INTO notes VALUES(1)"); }},
    {"marks file of other columns",
     [](const QString &f) {
         // This file has the application id set here and a bookmarks table of just id and clause,
         // yet the store must still put it aside.
         runSql(f, "PRAGMA application_id=1346718795; CREATE TABLE bookmarks(id INTEGER PRIMARY "
                   "KEY, clause TEXT)");
     }},
    {"torn pages", makeTornMarksFile},
};

TEST_F(MarksFile, DamagedFileIsPutAsideWithAMessageAndANewOneStarted)
{
    for (const Damage &damage : kDamages) {
        SCOPED_TRACE(damage.name);
        // A folder per case, so an aside file left by one damage cannot satisfy the next case's
        // search.
        QTemporaryDir here;
        const QString path = here.filePath(QStringLiteral("m.db"));
        damage.make(path);
        // The damaged bytes are read before the store opens them, so they can be compared with the
        // copy it puts aside.
        QFile original(path);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        const QByteArray bytes = original.readAll();
        original.close();

        BookmarkStore store(path);
        ASSERT_TRUE(store.isOpen()) << store.message().toStdString();
        EXPECT_TRUE(store.message().contains(QStringLiteral("已损坏")))
            << store.message().toStdString();
        const QStringList aside =
            QDir(here.path()).entryList({QStringLiteral("m.db.damaged-*")}, QDir::Files);
        ASSERT_FALSE(aside.isEmpty());
        EXPECT_TRUE(store.message().contains(aside.first()));
        QFile kept(here.filePath(aside.first()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), bytes);

        // The new file starts empty and takes a mark; reopening it gives no message and that one
        // mark, so the new file is not judged damaged.
        EXPECT_TRUE(store.all().isEmpty());
        EXPECT_TRUE(store.add(sampleMark("4.1.3")));
        BookmarkStore again(path);
        EXPECT_TRUE(again.message().isEmpty()) << again.message().toStdString();
        EXPECT_EQ(again.all().size(), 1);
    }
}

TEST_F(MarksFile, TwoReadersBothKeepTheirChangesAndSeeEachOthers)
{
    BookmarkStore first(file());
    BookmarkStore second(file());
    int secondChanged = 0;
    QObject::connect(&second, &BookmarkStore::changed, [&secondChanged] { ++secondChanged; });
    EXPECT_FALSE(second.checkForChanges());
    const std::optional<Bookmark> one = first.add(sampleMark("1.0.1"));
    const std::optional<Bookmark> two = second.add(sampleMark("1.0.2"));
    ASSERT_TRUE(one && two);
    secondChanged = 0;
    // Each store writes the note of the mark the other one added.
    EXPECT_TRUE(first.setNote(two->id, QStringLiteral("由第一个读者写")));
    EXPECT_TRUE(second.setNote(one->id, QStringLiteral("由第二个读者写")));
    EXPECT_TRUE(second.checkForChanges());
    EXPECT_EQ(secondChanged, 2); // its own note, then the other's change
    // Both connections list the same two marks in clause order, 1.0.1 then 1.0.2, so the first
    // mark carries the second reader's note.
    for (const BookmarkStore *store : {&first, &second}) {
        const QList<Bookmark> marks = store->all();
        ASSERT_EQ(marks.size(), 2);
        EXPECT_EQ(marks.at(0).note, QStringLiteral("由第二个读者写"));
        EXPECT_EQ(marks.at(1).note, QStringLiteral("由第一个读者写"));
    }
}

// What a writer said it finished: "a i" (added) and "n i" (noted) lines.
struct Reported {
    QSet<int> added;
    QSet<int> noted;
};

Reported readReports(const QByteArray &out)
{
    Reported reported;
    // Splitting "a 0\nn 0\n" gives "a 0", "n 0" and an empty piece; the empty piece has one part
    // and is skipped, leaving added {0} and noted {0}. Any first word other than "a" counts as
    // noted.
    for (const QByteArray &line : out.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 2)
            continue; // the line cut by the kill: not reported, not counted
        (parts.at(0) == "a" ? reported.added : reported.noted) << parts.at(1).toInt();
    }
    return reported;
}

// Every reported change of the writer of that prefix is in the file.
void expectReported(const QList<Bookmark> &marks, const QString &prefix, const Reported &done)
{
    QHash<int, QString> notes;
    for (const Bookmark &mark : marks)
        if (mark.clause.number.startsWith(prefix + QStringLiteral(".0.")))
            notes.insert(mark.clause.number.section(QLatin1Char('.'), 2).toInt(), mark.note);
    // Only reported changes are required; a change the writer made but had not yet reported when
    // it was killed may or may not be in the file.
    for (const int i : done.added)
        EXPECT_TRUE(notes.contains(i)) << "lost bookmark " << i;
    for (const int i : done.noted)
        EXPECT_EQ(notes.value(i), QStringLiteral("批注 %1\n第二行, \"引号\"").arg(i))
            << "lost note " << i;
}

TEST_F(MarksFile, TwoWriterProcessesAtOnceBothKeepEveryChange)
{
    QDir().mkpath(dir.filePath(QStringLiteral("marks")));
    QProcess a, b;
    a.start(QStringLiteral(MARKS_WRITER_PATH),
            {file(), QStringLiteral("1"), QStringLiteral("150")});
    b.start(QStringLiteral(MARKS_WRITER_PATH),
            {file(), QStringLiteral("2"), QStringLiteral("150")});
    ASSERT_TRUE(a.waitForFinished(-1) && b.waitForFinished(-1));
    EXPECT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
    EXPECT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();
    BookmarkStore store(file());
    const QList<Bookmark> marks = store.all();
    // 150 marks from each writer, so neither process's adds overwrote or lost the other's.
    EXPECT_EQ(marks.size(), 300);
    expectReported(marks, QStringLiteral("1"), readReports(a.readAllStandardOutput()));
    expectReported(marks, QStringLiteral("2"), readReports(b.readAllStandardOutput()));
}

// The writer is killed at a moment of its writing, many times over the same
// file; every time the file opens whole, with every change it reported.
TEST_F(MarksFile, WriterKilledMidChangeLosesNoCompletedChange)
{
    QDir().mkpath(dir.filePath(QStringLiteral("marks")));
    constexpr int kRounds = 40;
    int killedMidWay = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        // Each round writes under its own prefix into the one shared file, so round 0's marks are
        // 1.0.i and each round checks only its own.
        const QString prefix = QString::number(round + 1);
        QProcess writer;
        // A count of 100000 keeps the writer busy, so the kill, not the end of its loop, is what
        // stops it.
        writer.start(QStringLiteral(MARKS_WRITER_PATH), {file(), prefix, QStringLiteral("100000")});
        ASSERT_TRUE(writer.waitForStarted(-1));
        // Wait for a few changes, then a little more, so that the kill lands
        // at a different point of a change each time.
        QByteArray out;
        // bounded(12) yields 0 to 11, so the test waits for 1 to 12 report lines, then sleeps up
        // to 2,999 microseconds more.
        const int changes = 1 + QRandomGenerator::global()->bounded(12);
        while (out.count('\n') < changes && writer.state() == QProcess::Running &&
               writer.waitForReadyRead(-1))
            out += writer.readAllStandardOutput();
        QThread::usleep(QRandomGenerator::global()->bounded(3000));
        ::kill(pid_t(writer.processId()), SIGKILL);
        ASSERT_TRUE(writer.waitForFinished(-1));
        out += writer.readAllStandardOutput();
        // A CrashExit means the kill ended the writer; the final check requires this in all 40
        // rounds, so no round passes with a writer that had finished first.
        killedMidWay += writer.exitStatus() == QProcess::CrashExit;

        BookmarkStore store(file());
        ASSERT_TRUE(store.isOpen());
        // An empty message means the file left by the killed writer was not judged damaged and put
        // aside.
        ASSERT_TRUE(store.message().isEmpty()) << store.message().toStdString();
        const Reported done = readReports(out);
        EXPECT_FALSE(done.added.isEmpty());
        expectReported(store.all(), prefix, done);
    }
    EXPECT_EQ(killedMidWay, kRounds);
}

TEST(MarksFileName, OneFilePerInstallationInTheUsersDataFolder)
{
    QTemporaryDir data;
    // Points the user's data folder at a temporary one, so the expected prefix is known; the
    // variable is unset at the end so later tests do not inherit it.
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    QTemporaryDir lib;
    QDir(lib.path()).mkdir(QStringLiteral("a"));
    QDir(lib.path()).mkdir(QStringLiteral("b"));
    QFile::link(lib.filePath(QStringLiteral("a")), lib.filePath(QStringLiteral("link")));
    const QString a = BookmarkStore::fileFor(lib.filePath(QStringLiteral("a")));
    EXPECT_TRUE(a.startsWith(data.path() + QStringLiteral("/pelk/marks/"))) << a.toStdString();
    EXPECT_TRUE(a.endsWith(QStringLiteral(".db")));
    // A trailing slash, a path through .., and a symbolic link to a all name the same folder and
    // give the same file; folder b gives another.
    EXPECT_EQ(BookmarkStore::fileFor(lib.filePath(QStringLiteral("a/"))), a);
    EXPECT_EQ(BookmarkStore::fileFor(lib.filePath(QStringLiteral("b/../a"))), a);
    EXPECT_EQ(BookmarkStore::fileFor(lib.filePath(QStringLiteral("link"))), a);
    EXPECT_NE(BookmarkStore::fileFor(lib.filePath(QStringLiteral("b"))), a);
    qunsetenv("XDG_DATA_HOME");
}

} // namespace
