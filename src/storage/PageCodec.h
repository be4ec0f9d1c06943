// The catalogue's page encryption on a stock SQLite library.
//
// The catalogue file is an SQLite database whose every page is XORed with
// the same RC4 keystream (restarted for every page) and whose header string
// reads "MYDB Version  1" instead of SQLite's own. The stock library has no
// page-codec hooks, so the reader opens the catalogue through a VFS shim
// that decrypts pages as they are read and shows the engine its own header
// string. The shim only reads: it never creates, writes or deletes a file.
//
// Usage:
//   registerPageCodecVfs();
//   sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY, kPageCodecVfsName);
//   mydb_key(db, password, length);   // before the first statement
#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;

// The name under which the shim is registered (never as the default VFS).
extern const char kPageCodecVfsName[];

// Registers the shim over the default VFS. Idempotent and thread-safe.
void registerPageCodecVfs();

// Attaches a key to the main database of a connection opened through the
// shim. Call it after opening and before the first statement. No key (null
// or length 0) reads the file as plain pages. A wrong key is not detected
// here: the first statement fails with "file is not a database".
// Returns SQLITE_OK or an SQLite error code.
int mydb_key(sqlite3 *db, const void *key, int keyLength);

// Whole-file conversions between a stock SQLite file and the encrypted
// catalogue format, for pelk-tool and test fixtures. The output is written
// through a temporary file renamed into place, so it is never left partial.
// Throw std::runtime_error with a message naming the file on failure.
void encryptCatalogueFile(const QString &plainFile, const QString &outFile,
                          const QByteArray &password);
void decryptCatalogueFile(const QString &encryptedFile, const QString &outFile,
                          const QByteArray &password);
