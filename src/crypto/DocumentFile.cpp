#include "crypto/DocumentFile.h"

#include "crypto/FileCipher.h"
#include "platform/FileSource.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdint>
#include <limits>

namespace
{

// The cipher works in 8-byte blocks and takes a 32-bit length; slices of this
// size keep both, and let a long read report progress and stop early.
constexpr qint64 kSliceBytes = qint64(8) << 20;
static_assert(kSliceBytes % 8 == 0);

// The largest document: its length must fit the cipher's 32-bit length.
constexpr qint64 kMaxDocumentBytes = kFileCipherMaxSize;

[[noreturn]] void fail(const QString &path, const QString &reason)
{
    throw DocumentFileError(QStringLiteral("无法读取文件“%1”：%2").arg(path, reason).toStdString());
}

// Opens the file for reading and returns its size, which the cipher must be
// able to take.
qint64 openDocument(QFile &file, const QString &path)
{
    if (!file.open(QIODevice::ReadOnly))
        fail(path, file.errorString());
    const qint64 size = file.size();
    if (size > kMaxDocumentBytes)
        fail(path, QStringLiteral("文件太大"));
    return size;
}

// Chunks start on a block boundary and are whole blocks but for the last,
// whose (length mod 8) bytes are the file's inverted tail: deciphering a
// chunk alone gives the bytes the whole file deciphered has there.
class EncipheredFileSource : public FileSource
{
public:
    EncipheredFileSource(const QString &path, const DesKey &key) : FileSource(path), m_key(key) {}

protected:
    void decodeChunk(qint64, char *bytes, qint64 length) const override
    {
        decipherInPlace(reinterpret_cast<std::uint8_t *>(bytes), length, m_key);
    }

private:
    const DesKey m_key;
};

static_assert(FileSource::kChunkBytes % 8 == 0);

} // namespace

SharedDocumentSource openEncipheredDocument(const QString &path, const DesKey &key)
{
    return std::make_shared<EncipheredFileSource>(path, key);
}

qint64 documentFileSize(const QString &path)
{
    QFile file(path);
    return openDocument(file, path);
}

QByteArray readDocumentFile(const QString &path, const DesKey &key,
                            const DocumentProgress &progress)
{
    QFile file(path);
    const qint64 size = openDocument(file, path);
    QByteArray document(size + 1, Qt::Uninitialized);
    auto *bytes = reinterpret_cast<std::uint8_t *>(document.data());
    // Slices are whole cipher blocks, so deciphering slice by slice gives the
    // same bytes as one call over the whole file (the cipher has no chaining;
    // only the last slice holds the inverted tail).
    for (qint64 done = 0; done < size;) {
        const qint64 slice = qMin(kSliceBytes, size - done);
        const qint64 got = file.read(document.data() + done, slice);
        if (got != slice)
            fail(path, got < 0 ? file.errorString() : QStringLiteral("文件在读取时变短了"));
        decipherInPlace(bytes + done, slice, key);
        done += slice;
        if (progress && !progress(int(done * 100 / size)))
            return {};
    }
    document[size] = '\0';
    return document;
}
