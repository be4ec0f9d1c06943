// A document file read through its source: a chunk at a time, deciphered
// alone, cached for all its readers, and never read once the file changed.
#include "crypto/DocumentFile.h"
#include "crypto/FileCipher.h"
#include "platform/Background.h"
#include "platform/FileSource.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>

namespace
{

constexpr qint64 kChunk = FileSource::kChunkBytes;

QByteArray patterned(qint64 length)
{
    QByteArray bytes(length, Qt::Uninitialized);
    for (qint64 i = 0; i < length; ++i)
        bytes[i] = char(i * 7 + i / 251);
    return bytes;
}

QByteArray readRange(const DocumentSource &source, qint64 offset, qint64 length)
{
    QByteArray bytes(length, '\0');
    bytes.truncate(source.readAt(offset, bytes.data(), length));
    return bytes;
}

class DocumentSourceTest : public ::testing::Test
{
protected:
    QString store(const QByteArray &bytes)
    {
        const QString path = dir.filePath(QStringLiteral("book"));
        writeFile(path, bytes);
        return path;
    }

    QTemporaryDir dir;
};

// Every range, wherever it starts and ends against the chunks and the
// cipher's inverted tail, reads as the same range of the whole file
// deciphered (or as stored, for a plain file); past the end there is less.
TEST_F(DocumentSourceTest, AnyRangeReadsAsTheSameRangeOfTheWholeFile)
{
    const qint64 lengths[] = {0, 5, 8, 13, kChunk, kChunk + 3, 3 * kChunk + 13};
    for (const qint64 length : lengths) {
        const QByteArray plain = patterned(length);
        const QString path = store(encipher(plain));
        const SharedDocumentSource enciphered = openEncipheredDocument(path, testDocumentKey());
        ASSERT_EQ(enciphered->byteCount(), length);
        const std::pair<qint64, qint64> ranges[] = {
            {0, length},         {0, 1},
            {length - 5, 5},     {length - 13, 100}, // the tail and past the end
            {kChunk - 3, 10},    {kChunk, kChunk},   // across and on a chunk's start
            {2 * kChunk - 1, 2}, {length, 10},
            {length + 100, 10},  {3, length},
        };
        for (const auto &[offset, count] : ranges) {
            if (offset < 0)
                continue;
            EXPECT_EQ(readRange(*enciphered, offset, count), plain.mid(offset, count))
                << "length " << length << ", " << count << " at " << offset;
        }
        const FileSource stored(store(plain));
        EXPECT_EQ(readRange(stored, 0, length + 1), plain) << length;
        EXPECT_EQ(readRange(stored, kChunk - 1, 3), plain.mid(kChunk - 1, 3)) << length;
    }
}

// Readers on many threads at once over a file far larger than the cache,
// so that chunks are read, kept and dropped all the while.
TEST_F(DocumentSourceTest, ParallelReadersEachGetTheirBytes)
{
    const qint64 length = 3 * FileSource::kCachedChunks * kChunk + 5;
    const QByteArray plain = patterned(length);
    const SharedDocumentSource source =
        openEncipheredDocument(store(encipher(plain)), testDocumentKey());
    std::atomic<int> wrong = 0;
    background::parallelFor(64, 8, [&](qint64 begin, qint64 end) {
        QRandomGenerator random{quint32(begin)};
        for (qint64 i = begin * 200; i < end * 200; ++i) {
            const qint64 offset = qint64(random.bounded(double(length)));
            const qint64 count = 1 + qint64(random.bounded(double(3 * kChunk)));
            if (readRange(*source, offset, count) != plain.mid(offset, count))
                ++wrong;
        }
    });
    EXPECT_EQ(wrong, 0);
}

// Cut short, written over in place or grown: no read after the change gives
// bytes, not even of chunks read before it, so that no reader mixes the
// document it opened with another.
TEST_F(DocumentSourceTest, AFileChangedAfterOpeningIsNoLongerRead)
{
    struct Case {
        const char *change;
        std::function<void(QFile &)> apply;
    };
    const qint64 length = 40 * kChunk;
    const Case cases[] = {
        {"cut short", [&](QFile &file) { ASSERT_TRUE(file.resize(length / 2)); }},
        {"written over",
         [](QFile &file) {
             // Its length stays; its modification time moves.
             file.seek(5 * kChunk);
             file.write(QByteArray(16, 'x'));
             file.flush();
             file.setFileTime(QDateTime::currentDateTime().addSecs(5),
                              QFileDevice::FileModificationTime);
         }},
        {"grown",
         [](QFile &file) {
             file.seek(file.size());
             file.write("more");
         }},
    };
    for (const Case &c : cases) {
        const QByteArray plain = patterned(length);
        const QString path = store(encipher(plain));
        const SharedDocumentSource source = openEncipheredDocument(path, testDocumentKey());
        ASSERT_EQ(readRange(*source, 0, 10), plain.left(10)) << c.change;
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << c.change;
            c.apply(file);
        }
        EXPECT_THROW(readRange(*source, 30 * kChunk, 10), DocumentSourceError) << c.change;
        EXPECT_THROW(readRange(*source, 0, 10), DocumentSourceError) << c.change;
    }
}

TEST_F(DocumentSourceTest, AFileThatCannotBeOpenedIsAnErrorNamingIt)
{
    for (const QString &path : {dir.filePath(QStringLiteral("缺少.pdf")), dir.path()}) {
        try {
            openEncipheredDocument(path, testDocumentKey());
            FAIL() << "no error for " << path.toStdString();
        } catch (const DocumentSourceError &error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(path)) << error.what();
        }
    }
}

// What the viewer reads of bytes it already holds: the same, and a buffer
// the caller reuses afterwards changes nothing.
TEST(MemorySource, ReadsTheBytesAsTheyWereHandedOver)
{
    QByteArray bytes = patterned(100);
    const QByteArray before = bytes;
    const SharedDocumentSource source = memorySource(bytes);
    bytes.fill('x');
    EXPECT_EQ(source->byteCount(), 100);
    EXPECT_EQ(readRange(*source, 90, 20), before.mid(90));
    EXPECT_EQ(readRange(*source, 200, 20), QByteArray());
}

} // namespace
