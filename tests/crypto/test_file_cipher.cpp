// The size-checked file cipher over byte arrays and files.
#include "crypto/FileCipher.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// A fixed key, so each run enciphers the same bytes the same way.
const DesKey kKey = {0x5c, 0x19, 0xe0, 0x7a, 0x33, 0xb4, 0xd2, 0x8f};

// Fills each byte with i*37+11 kept to its low 8 bits (byte 0 is 11, byte 1 is 48, byte 2 is 85),
// so neighbouring bytes differ and any 8-byte block is not all one value.
QByteArray bytesOfLength(int length)
{
    QByteArray bytes(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        bytes[i] = char(i * 37 + 11);
    return bytes;
}

TEST(FileCipher, BytesGoThereAndBackAtEveryTailLength)
{
    // The lengths cover empty input, inputs shorter than 8 bytes (1, 7), exactly 8, and 8-byte
    // multiples with a tail: 13 leaves 5 and 1001 leaves 1. The size check below shows that no
    // padding is added at any of them.
    for (int length : {0, 1, 7, 8, 13, 64, 1001}) {
        const QByteArray plain = bytesOfLength(length);
        const QByteArray cipher = encipherBytes(plain, kKey);
        ASSERT_EQ(cipher.size(), plain.size());
        // Only inputs of at least 8 bytes are checked for a changed first block; shorter ones are
        // only checked to come back unchanged.
        if (length >= 8) {
            EXPECT_NE(cipher.left(8), plain.left(8)) << length;
        }
        EXPECT_EQ(decipherBytes(cipher, kKey), plain) << length;
    }
}

TEST(FileCipher, FileIsReadWholeAndDeciphered)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("document"));
    const QByteArray plain = bytesOfLength(5000);
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(encipherBytes(plain, kKey));
    out.close();
    EXPECT_EQ(decipherFile(file, kKey), plain);
    // The file holds ciphertext, and encipherFile enciphers it again, so the expected bytes are
    // plain enciphered twice.
    EXPECT_EQ(encipherFile(file, kKey), encipherBytes(encipherBytes(plain, kKey), kKey));
}

// Files beyond what the caller allows, or beyond the cipher's signed 32-bit
// length, are refused by their size, before a byte is read: sparse files
// of that size cost no disk and no memory.
struct TooLarge {
    // Shown as the test's name by PrintTo and the name generator below.
    const char *name;
    // The length the sparse file is given.
    qint64 size;
    // The limit passed to the cipher as its third argument.
    qint64 maxSize;
};

void PrintTo(const TooLarge &tooLarge, std::ostream *out)
{
    *out << tooLarge.name;
}

class FileTooLarge : public ::testing::TestWithParam<TooLarge>
{
};

TEST_P(FileTooLarge, IsRefusedNamingTheFileAndItsSize)
{
    const TooLarge &tooLarge = GetParam();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("huge"));
    writeSparseFile(file, tooLarge.size);
    // Both functions take the same arguments. Each must throw FileCipherError, and its message
    // must hold the path and the size in decimal.
    for (const auto transform : {&decipherFile, &encipherFile}) {
        try {
            transform(file, kKey, tooLarge.maxSize);
            // Reached only when the call returned instead of throwing.
            ADD_FAILURE() << "no error";
        } catch (const FileCipherError &error) {
            const QString message = QString::fromUtf8(error.what());
            EXPECT_TRUE(message.contains(file)) << message.toStdString();
            EXPECT_TRUE(message.contains(QString::number(tooLarge.size))) << message.toStdString();
        }
    }
}

// The cases are one byte past the cipher's limit; 2^32+5, whose low 32 bits are just 5; 70000
// against a caller's limit of 65536; and 3<<30 (3221225472, above 2147483647) against a caller's
// limit of 2^40.
INSTANTIATE_TEST_SUITE_P(
    Sizes, FileTooLarge,
    ::testing::Values(TooLarge{"JustBeyondTheCipher", kFileCipherMaxSize + 1, kFileCipherMaxSize},
                      TooLarge{"FourGiBAndFive", (qint64(1) << 32) + 5, kFileCipherMaxSize},
                      TooLarge{"ALimitOfTheCallersOwn", 70000, 65536},
                      TooLarge{"ALargerLimitIsCappedAtTheCiphers", qint64(3) << 30,
                               qint64(1) << 40}),
    [](const ::testing::TestParamInfo<TooLarge> &info) { return std::string(info.param.name); });

} // namespace
