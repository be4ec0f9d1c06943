/*
 * Test helpers for files, the document cipher, read-only SQLite queries and the pelk-tool process.
 * The file helpers throw std::runtime_error on failure. The query helpers report failures through
 * gtest expectations and then go on with an empty result. encipher and decipher pass
 * testDocumentKey to the crypto layer, and writeTestSettings writes the same keys into a
 * pelk.conf.
 */
#include "support/TestSupport.h"

#include "crypto/FileCipher.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdexcept>

DesKey testDocumentKey()
{
    return {0x5c, 0x19, 0xe0, 0x7a, 0x33, 0xb4, 0xd2, 0x8f};
}

QByteArray testCataloguePassword()
{
    return QByteArrayLiteral("Qx7Lm2Tz9Wd4Kp#5");
}

QString writeTestSettings(const QString &dir)
{
    const QString path = dir + QStringLiteral("/pelk.conf");
    // These values have to stay the keys that testDocumentKey and testCataloguePassword return, or
    // files made with one will not open with the other.
    writeFile(path, QByteArrayLiteral("[keys]\ndocument_key=5c19e07a33b4d28f\n"
                                      "catalogue_password=\"Qx7Lm2Tz9Wd4Kp#5\"\n"));
    return path;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as a failure too, so a full disk is not taken for a written file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

void writeSparseFile(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
        throw std::runtime_error("cannot make the sparse file " + path.toStdString());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

QByteArray encipher(const QByteArray &plain)
{
    return encipherBytes(plain, testDocumentKey());
}

QByteArray decipher(const QByteArray &cipher)
{
    return decipherBytes(cipher, testDocumentKey());
}

QList<QStringList> queryRows(const QString &databaseFile, const char *sql)
{
    sqlite3 *db = nullptr;
    EXPECT_EQ(
        sqlite3_open_v2(databaseFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr),
        SQLITE_OK)
        << databaseFile.toStdString();
    sqlite3_stmt *statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), SQLITE_OK) << sql;
    QList<QStringList> result;
    // A failed prepare leaves statement null, so after the failed expectation the loop is skipped
    // and the result is empty.
    while (statement && sqlite3_step(statement) == SQLITE_ROW) {
        QStringList row;
        for (int c = 0; c < sqlite3_column_count(statement); ++c)
            row.append(QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(statement, c))));
        result.append(row);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return result;
}

QByteArray queryBlob(const QString &databaseFile, const char *sql)
{
    sqlite3 *db = nullptr;
    // The open result is not checked here; an unusable file shows up as the prepare failure below.
    sqlite3_open_v2(databaseFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), SQLITE_OK) << sql;
    QByteArray bytes;
    if (statement && sqlite3_step(statement) == SQLITE_ROW)
        bytes = QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, 0)),
                           sqlite3_column_bytes(statement, 0));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return bytes;
}

ToolResult runTool(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral(PELK_TOOL_PATH), args);
    ToolResult result;
    // After 120 seconds the result keeps exitCode -1 and no output; QProcess's destructor then
    // kills the process.
    if (!process.waitForFinished(120000))
        return result;
    // A crash counts as -1, so it never passes as exit status 0.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // The part of source below from is appended to to: from "/a" and source "/a/x/y.txt" give
        // to + "/x/y.txt".
        const QString target = to + source.mid(from.size());
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(source, target);
    }
}
