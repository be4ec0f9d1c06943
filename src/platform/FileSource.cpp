/*
 * Reads a regular file with pread in fixed-size chunks and keeps recently used chunks in a bounded
 * cache shared by all readers. The cache is a map of chunks plus a list of their indexes, most
 * recently used first. readAt splits a request across chunks through chunkAt, which answers hits
 * under the mutex; on a miss it calls readChunk without the lock, then keepChunk. Each fresh read
 * compares the file's size and modification time with those the constructor recorded. On a
 * mismatch m_changed is set, and every later chunkAt throws.
 */
#include "platform/FileSource.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

qint64 modifiedNs(const struct stat &info)
{
    // Whole nanoseconds, e.g. 5 s and 7 ns give 5000000007, so a write within the same second
    // still shows as a change.
    return qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

FileSource::FileSource(const QString &path) : m_path(path)
{
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    struct stat info {
    };
    // The reason is taken before close(), which could overwrite errno.
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0) {
        const QString reason = systemError();
        if (m_fd >= 0)
            ::close(m_fd);
        throw DocumentSourceError(
            QStringLiteral("无法读取文件“%1”：%2").arg(path, reason).toStdString());
    }
    // Only a regular file is accepted, since its length is taken from st_size.
    if (!S_ISREG(info.st_mode)) {
        ::close(m_fd);
        throw DocumentSourceError(
            QStringLiteral("无法读取文件“%1”：不是文件").arg(path).toStdString());
    }
    m_byteCount = qint64(info.st_size);
    m_modified = modifiedNs(info);
}

FileSource::~FileSource()
{
    ::close(m_fd);
}

qint64 FileSource::byteCount() const
{
    return m_byteCount;
}

qint64 FileSource::readAt(qint64 offset, char *buffer, qint64 length) const
{
    if (offset < 0 || length < 0)
        throw DocumentSourceError("a read before the start of the document");
    // Example: a 5000-byte file read at 4000 for 2000 bytes gives end 5000 and returns 1000; an
    // offset past the end returns 0.
    const qint64 end = offset + std::clamp<qint64>(m_byteCount - offset, 0, length);
    qint64 at = offset;
    while (at < end) {
        const QByteArray chunk = chunkAt(at / kChunkBytes);
        // Example: at 4100 this is chunk 2, starting 4 bytes in; a short last chunk also limits
        // count.
        const qint64 within = at % kChunkBytes;
        const qint64 count = std::min(end - at, qint64(chunk.size()) - within);
        std::memcpy(buffer + (at - offset), chunk.constData() + within, size_t(count));
        at += count;
    }
    return end - offset;
}

void FileSource::decodeChunk(qint64, char *, qint64) const {}

// The chunk from the cache, else read (outside the lock, so that readers on
// other chunks go on) and kept in place of the one used longest ago.
QByteArray FileSource::chunkAt(qint64 index) const
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_changed)
            failChanged();
        const auto found = m_chunks.find(index);
        if (found != m_chunks.end()) {
            // A hit moves its index to the front in constant time; splice keeps the iterator
            // stored in the chunk valid.
            m_uses.splice(m_uses.begin(), m_uses, found->second.use);
            return found->second.bytes;
        }
    }
    // Two readers missing the same chunk may both read it; keepChunk keeps only the first copy.
    const QByteArray bytes = readChunk(index);
    keepChunk(index, bytes);
    return bytes;
}

QByteArray FileSource::readChunk(qint64 index) const
{
    const qint64 offset = index * kChunkBytes;
    // The last chunk is shorter: for a 5000-byte file, chunk 2 holds 904 bytes.
    const qint64 length = std::min(kChunkBytes, m_byteCount - offset);
    QByteArray bytes(length, Qt::Uninitialized);
    qint64 got = 0;
    while (got < length) {
        const ssize_t n = ::pread(m_fd, bytes.data() + got, size_t(length - got), offset + got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw DocumentSourceError(
                QStringLiteral("无法读取文件“%1”：%2").arg(m_path, systemError()).toStdString());
        // End of file before length means the file shrank; the checks below turn that into a
        // failure.
        if (n == 0)
            break;
        got += n;
    }
    // After the read: a file cut short or written to meanwhile shows here.
    checkUnchanged();
    if (got != length)
        failChanged();
    // Decoding runs only after the checks, so it never sees bytes from a changed file.
    decodeChunk(offset, bytes.data(), length);
    return bytes;
}

void FileSource::checkUnchanged() const
{
    struct stat info {
    };
    if (::fstat(m_fd, &info) != 0 || qint64(info.st_size) != m_byteCount ||
        modifiedNs(info) != m_modified)
        failChanged();
}

void FileSource::failChanged() const
{
    // Set before throwing, so that later reads fail even for chunks still in the cache.
    m_changed = true;
    throw DocumentSourceError(QStringLiteral("文件“%1”在打开后被改变了").arg(m_path).toStdString());
}

void FileSource::keepChunk(qint64 index, const QByteArray &bytes) const
{
    const std::lock_guard lock(m_mutex);
    // Nothing read is kept once a change has been noticed.
    if (m_changed || m_chunks.count(index))
        return; // another reader kept it meanwhile
    // At the limit, the chunk used longest ago (at the back of m_uses) is evicted before the new
    // one goes in front.
    if (int(m_chunks.size()) >= kCachedChunks) {
        m_chunks.erase(m_uses.back());
        m_uses.pop_back();
    }
    m_uses.push_front(index);
    m_chunks.emplace(index, Chunk{bytes, m_uses.begin()});
}
