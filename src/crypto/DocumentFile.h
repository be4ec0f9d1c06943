// Reading a standard's document: the file is the document enciphered whole
// with the file cipher, with no header; the viewer gets the deciphered bytes
// followed by one zero byte.
#pragma once

#include "crypto/Des.h"
#include "platform/DocumentSource.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <stdexcept>

// A document file that cannot be opened or read; the message is for the user.
class DocumentFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The size of the file, checked: a file that cannot be opened or that is too
// large for the cipher throws DocumentFileError.
qint64 documentFileSize(const QString &path);

// Called between the slices of the work with the share done (0..100);
// returning false abandons the read (the result is then empty).
using DocumentProgress = std::function<bool(int percent)>;

// Reads a file of N bytes into a buffer of N + 1 bytes and deciphers the N
// bytes in place, so only one buffer of the document's size is ever held; the
// last byte stays zero. Throws DocumentFileError when the file cannot be read.
QByteArray readDocumentFile(const QString &path, const DesKey &key,
                            const DocumentProgress &progress = {});

// The document of a file as a source that deciphers only the chunks read:
// each 8-byte block of the cipher stands alone, and only the last
// (length mod 8) bytes, inverted, depend on where the file ends. Throws
// DocumentSourceError when the file cannot be opened.
SharedDocumentSource openEncipheredDocument(const QString &path, const DesKey &key);

// The outcome of a read on a worker thread: the bytes, or the message of the
// failure.
struct LoadedDocument {
    QByteArray bytes;
    QString error;
};
