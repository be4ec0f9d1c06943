// Where a document's bytes come from: a file read a few blocks at a time, or
// bytes held in memory. Readers (MuPDF's stream, the finder, printing) ask
// for the bytes at an offset, so a document of any size opens without being
// read whole, and one tab's readers share what has been read.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <memory>
#include <stdexcept>

// The bytes asked for cannot be had: the file cannot be read, or it changed
// or shrank after it was opened. The message is for the user.
class DocumentSourceError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Read from any thread at once.
class DocumentSource
{
public:
    virtual ~DocumentSource() = default;

    // The document's length, fixed when the source was made.
    virtual qint64 byteCount() const = 0;
    // Copies the bytes from `offset` on into `buffer`, at most `length` of
    // them; fewer only at the end of the document. Throws
    // DocumentSourceError when they cannot be read as they were.
    virtual qint64 readAt(qint64 offset, char *buffer, qint64 length) const = 0;
};

using SharedDocumentSource = std::shared_ptr<const DocumentSource>;

// Bytes in memory, shared, not copied (raw data the caller owns is copied).
SharedDocumentSource memorySource(const QByteArray &bytes);
