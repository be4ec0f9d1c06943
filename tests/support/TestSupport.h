// Small helpers shared by the tests: temporary installation directories and
// running pelk-tool.
#pragma once

#include "crypto/Des.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The keys the sample installation is made with (the values of data/pelk.conf).
DesKey testDocumentKey();
QByteArray testCataloguePassword();

// Writes a pelk.conf with the test keys into dir; returns its path.
QString writeTestSettings(const QString &dir);

void writeFile(const QString &path, const QByteArray &bytes);
// Copies every file and folder below `from` into `to`.
void copyTree(const QString &from, const QString &to);
// A file of that size without data blocks (a sparse file): costs no disk.
void writeSparseFile(const QString &path, qint64 size);
QByteArray readFile(const QString &path);

// Enciphers plain bytes with the document key, as the stored files are, and back.
QByteArray encipher(const QByteArray &plain);
QByteArray decipher(const QByteArray &cipher);

// Every row of one statement on a stock-format SQLite file, each value as
// text. A file or statement that cannot be used is a test failure.
QList<QStringList> queryRows(const QString &databaseFile, const char *sql);
// The blob in the first column of the first row, or an empty array.
QByteArray queryBlob(const QString &databaseFile, const char *sql);

struct ToolResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};
// Runs pelk-tool with the given arguments and waits for it.
ToolResult runTool(const QStringList &args);
