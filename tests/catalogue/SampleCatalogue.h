// The sample catalogue of the catalogue tests, written with the stock engine
// and then encrypted like a real catalogue (or left plain for an empty
// password).
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <ostream>

// Readable test failure messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

struct sqlite3;

// Runs the statements (';'-separated) on db; throws on failure.
void execSql(sqlite3 *db, const QByteArray &sql);

// Builds file: fill writes the tables into a fresh stock database of the page
// size, which is then encrypted with password (kept plain when empty).
void writeCatalogue(const QString &file, const QByteArray &password,
                    const std::function<void(sqlite3 *)> &fill, int pageSize = 1024);

// The sample catalogue most tests read: two categories, three standards
// (5, 7 and 9), two trees whose nodes are stored out of key order, pages of
// three standards and one of a standard that books does not hold, and a
// start-up picture.
void fillSampleCatalogue(sqlite3 *db);

// A small Windows bitmap of the given size.
QByteArray bitmapBytes(int width, int height);

// An installation directory holding data/data.dat and pelk.conf. prepare,
// when given, then works on the data directory (a stray file beside the
// catalogue, a damaged header). Under readOnlyInstallations() the
// directories and files are made read-only last.
QString makeInstallation(const QString &dir, const QByteArray &password,
                         const std::function<void(sqlite3 *)> &fill = fillSampleCatalogue,
                         const std::function<void(const QString &dataDir)> &prepare = {});

// True when the tests run on read-only installations (the environment
// variable PELK_TEST_READ_ONLY_INSTALL is set). A process started as root
// then gives up root's rights before the first test, so that read-only
// holds for the reader as it would for a user.
bool readOnlyInstallations();
