// Where the user left each standard, and the ones read last: kept in the
// user's own folder, one file per installation, damage ignored.
#include "platform/ReadingHistory.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(ReadingHistory, RemembersPlacesAndTheLastTenNewestFirst)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sub/history.json"));
    {
        ReadingHistory history(file);
        EXPECT_FALSE(history.placeOf(5));
        EXPECT_TRUE(history.recent().isEmpty());
        for (qint32 id = 1; id <= 12; ++id)
            history.remember(id, {id * 10, id % 4});
        history.remember(3, {33, 1});       // read again: first, once, at its new place
        history.remember(2, {20, 1, 1.75}); // a custom zoom keeps its factor
        ASSERT_TRUE(history.save());
    }
    const ReadingHistory read(file);
    EXPECT_EQ(read.recent(), (QList<qint32>{2, 3, 12, 11, 10, 9, 8, 7, 6, 5}));
    EXPECT_EQ(read.placeOf(3), (ReadingPlace{33, 1}));
    EXPECT_EQ(read.placeOf(2), (ReadingPlace{20, 1, 1.75}));
    EXPECT_EQ(read.placeOf(1), (ReadingPlace{10, 1})); // off the list, its place kept
    EXPECT_FALSE(read.placeOf(13));
}

TEST(ReadingHistory, ADamagedFileReadsAsEmptyAndIsReplaced)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("history.json"));
    const QByteArray damaged[] = {
        "",
        "{",
        "\xff\xfe\x00garbage",
        "[1, 2, 3]",
        "{\"places\": 7, \"recent\": \"x\"}",
        "{\"places\": {\"x\": {\"page\": 3, \"zoom\": 1}, \"4\": {\"page\": -2, \"zoom\": 1},"
        " \"5\": {\"page\": 2}}, \"recent\": [\"4\", null, 4.5e99]}",
        QByteArray(2 << 20, '{'),
    };
    for (const QByteArray &bytes : damaged) {
        writeFile(file, bytes);
        ReadingHistory history(file);
        EXPECT_TRUE(history.recent().isEmpty()) << bytes.left(40).toStdString();
        for (const qint32 id : {4, 5})
            EXPECT_FALSE(history.placeOf(id)) << bytes.left(40).toStdString();
        history.remember(8, {2, 0});
        ASSERT_TRUE(history.save());
        EXPECT_EQ(ReadingHistory(file).placeOf(8), (ReadingPlace{2, 0}));
    }
    // A folder where the file should be: nothing read, the save fails quietly.
    QDir(dir.path()).mkpath(QStringLiteral("folder.json"));
    ReadingHistory blocked(dir.filePath(QStringLiteral("folder.json")));
    EXPECT_TRUE(blocked.recent().isEmpty());
    blocked.remember(1, {1, 0});
    EXPECT_FALSE(blocked.save());
}

// The file is the user's, yet it may be a link to a device that reads
// without end or a pipe that never ends: only a regular file is read. (A
// link to /dev/zero had the reader grow by gigabytes at start-up.)
TEST(ReadingHistory, OnlyARegularFileIsRead)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.json"));
    writeFile(good, "{\"places\": {\"4\": {\"page\": 3, \"zoom\": 1}}, \"recent\": [4]}");
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        const char *name;
        QString target;
        bool read;
    } cases[] = {
        {"a link to a regular file", good, true},
        {"a link to /dev/zero", QStringLiteral("/dev/zero"), false},
        {"a link to /dev/urandom", QStringLiteral("/dev/urandom"), false},
        {"a link to a pipe no one writes", fifo, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QStringLiteral("history.json"));
        QFile::remove(file);
        ASSERT_TRUE(QFile::link(c.target, file));
        const ReadingHistory history(file);
        EXPECT_EQ(history.recent().size(), c.read ? 1 : 0);
        EXPECT_EQ(history.placeOf(4).has_value(), c.read);
    }
}

// A zoom factor that no view would take reads as none; the page and the
// mode stay.
TEST(ReadingHistory, AnUnusableZoomFactorIsDroppedAndThePlaceKept)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("history.json"));
    const struct {
        const char *scale;
        double read;
    } cases[] = {{"1.5", 1.5}, {"0.3", 0.3}, {"-2", 0},   {"0", 0},
                 {"\"x\"", 0}, {"1e300", 0}, {"null", 0}, {"[2]", 0}};
    for (const auto &c : cases) {
        writeFile(file, QByteArray("{\"places\": {\"4\": {\"page\": 7, \"zoom\": 1, \"scale\": ") +
                            c.scale + "}}}");
        EXPECT_EQ(ReadingHistory(file).placeOf(4), (ReadingPlace{7, 1, c.read})) << c.scale;
    }
}

TEST(ReadingHistory, EachInstallationHasItsOwnFileInTheUsersFolder)
{
    QStandardPaths::setTestModeEnabled(true);
    const QString first = ReadingHistory::fileFor(QStringLiteral("/opt/pelk"));
    const QString second = ReadingHistory::fileFor(QStringLiteral("/media/usb/pelk"));
    EXPECT_NE(first, second);
    EXPECT_EQ(first, ReadingHistory::fileFor(QStringLiteral("/opt/pelk")));
    const QString users = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    EXPECT_TRUE(first.startsWith(users + QLatin1Char('/'))) << first.toStdString();
    EXPECT_FALSE(first.startsWith(QStringLiteral("/opt/pelk")));
}

} // namespace
