// TEMPORARY stand-in for the page codec; see Unit_PageCodec.h.
#include "DataProvider/Unit_PageCodec.h"

#include <QFile>
#include <sqlite3.h>
#include <stdexcept>

const char kPageCodecVfsName[] = "unix";

void registerPageCodecVfs() {}

int mydb_key(sqlite3 *, const void *, int)
{
    return SQLITE_OK;
}

static void copyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw std::runtime_error("cannot copy " + from.toStdString());
}

void encryptCatalogueFile(const QString &plainFile, const QString &outFile, const QByteArray &)
{
    copyFile(plainFile, outFile);
}

void decryptCatalogueFile(const QString &encryptedFile, const QString &outFile, const QByteArray &)
{
    copyFile(encryptedFile, outFile);
}
