// A document read from its file a chunk at a time, keeping the chunks read
// last in a small cache that all its readers share: what is read stays
// bounded whatever the file's size. A file that changes or shrinks after it
// was opened is no longer read: every read after that fails, so a reader
// never mixes two versions of the document.
#pragma once

#include "platform/DocumentSource.h"

#include <QString>
#include <atomic>
#include <list>
#include <mutex>
#include <unordered_map>

class FileSource : public DocumentSource
{
public:
    // The cache's chunks: a multiple of 8 bytes, so that a chunk is whole
    // blocks of a block cipher. Small, since opening a long document reads
    // one small object (a page's) from each of thousands of places.
    static constexpr qint64 kChunkBytes = 2048;
    static constexpr int kCachedChunks = 2048;

    // Opens the file; throws DocumentSourceError naming it when it cannot.
    explicit FileSource(const QString &path);
    ~FileSource() override;
    FileSource(const FileSource &) = delete;
    FileSource &operator=(const FileSource &) = delete;

    qint64 byteCount() const override;
    qint64 readAt(qint64 offset, char *buffer, qint64 length) const override;

protected:
    // Turns a chunk as stored into the document's bytes, in place; `offset`
    // is where it starts in the file. As stored, by default.
    virtual void decodeChunk(qint64 offset, char *bytes, qint64 length) const;

private:
    struct Chunk {
        QByteArray bytes;
        std::list<qint64>::iterator use; // its place in m_uses
    };

    QByteArray chunkAt(qint64 index) const;
    QByteArray readChunk(qint64 index) const;
    void checkUnchanged() const;
    [[noreturn]] void failChanged() const;
    void keepChunk(qint64 index, const QByteArray &bytes) const;

    QString m_path;
    int m_fd = -1;
    qint64 m_byteCount = 0;
    qint64 m_modified = 0; // nanoseconds, as the file system keeps them

    mutable std::mutex m_mutex;
    mutable std::unordered_map<qint64, Chunk> m_chunks; // by index
    mutable std::list<qint64> m_uses;                   // the one used last first
    mutable std::atomic<bool> m_changed = false;
};
