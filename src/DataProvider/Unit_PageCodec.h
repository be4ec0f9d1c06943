// TEMPORARY stand-in for the page codec (the real one is built on its own
// branch). It offers the same declarations so that the catalogue code compiles;
// it reads every file as plain pages and copies files instead of encrypting.
#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;

extern const char kPageCodecVfsName[];
void registerPageCodecVfs();
int mydb_key(sqlite3 *db, const void *key, int keyLength);
void encryptCatalogueFile(const QString &plainFile, const QString &outFile,
                          const QByteArray &password);
void decryptCatalogueFile(const QString &encryptedFile, const QString &outFile,
                          const QByteArray &password);
