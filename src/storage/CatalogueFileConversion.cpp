/*
 * Converts a catalogue file between its plain SQLite form and its encrypted form using the
 * catalogue password. The header is read first, decrypted when needed, and checked for the
 * expected header string, a valid page size and rollback-journal mode. The whole file is then
 * streamed in 1 MiB blocks, each page XORed with the keystream from its own start, and the first
 * 16 bytes are swapped between the engine's and the catalogue's header strings. Output goes
 * through QSaveFile, so a thrown failure leaves outFile untouched.
 */
#include "storage/PageCipher.h"
#include "storage/PageCodec.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace
{

enum class Direction { Encrypt, Decrypt };

[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

// Checks the plain header of the input and returns its page size.
int checkedPageSize(const std::uint8_t *plainHeader, const QString &file, Direction direction)
{
    const char *expected = direction == Direction::Encrypt ? kEngineHeader : kCatalogueHeader;
    if (std::memcmp(plainHeader, expected, 16) != 0) {
        fail(direction == Direction::Encrypt
                 ? QStringLiteral("%1 is not an SQLite database file").arg(file)
                 : QStringLiteral("%1 is not an encrypted catalogue, or the password is wrong")
                       .arg(file));
    }
    const int pageSize = pageSizeOfHeader(plainHeader);
    if (pageSize == 0)
        fail(QStringLiteral("%1 has an invalid page size").arg(file));
    // A write-ahead-log database keeps part of its content in another file.
    if (plainHeader[18] != 1 || plainHeader[19] != 1)
        fail(QStringLiteral("%1 is not in rollback-journal mode (set journal_mode=DELETE first)")
                 .arg(file));
    return pageSize;
}

void convertCatalogueFile(const QString &inFile, const QString &outFile, const QByteArray &password,
                          Direction direction)
{
    const std::optional<PageKey> key = derivePageKey(password.constData(), int(password.size()));
    if (!key)
        fail(QStringLiteral("the catalogue password is empty"));
    const PageCipherStatePtr cipher = makePageCipherState(*key);
    const std::uint8_t *keystream = cipher->keystream.data();

    QFile input(inFile);
    if (!input.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1: %2").arg(inFile, input.errorString()));
    QByteArray header = input.read(kFileHeaderSize);
    if (header.size() < kFileHeaderSize)
        fail(direction == Direction::Encrypt
                 ? QStringLiteral("%1 is not an SQLite database file").arg(inFile)
                 : QStringLiteral("%1 is not an encrypted catalogue").arg(inFile));
    auto *headerBytes = reinterpret_cast<std::uint8_t *>(header.data());
    // An encrypted header must be decrypted before its header string, page size and bytes 18 and
    // 19 can be checked.
    if (direction == Direction::Decrypt)
        xorWithKeystream(headerBytes, headerBytes, keystream, std::size_t(header.size()));
    const int pageSize = checkedPageSize(headerBytes, inFile, direction);
    const char *outHeader = direction == Direction::Encrypt ? kCatalogueHeader : kEngineHeader;

    QSaveFile output(outFile);
    // The header is read again as the start of the first block, so it goes through the same page
    // loop as the rest.
    if (!input.seek(0) || !output.open(QIODevice::WriteOnly))
        fail(QStringLiteral("cannot write %1: %2").arg(outFile, output.errorString()));
    // Whole pages at a time; 1 MiB is a multiple of every page size.
    const qint64 blockSize = qint64(1) << 20;
    for (qint64 offset = 0;; offset += blockSize) {
        QByteArray block = input.read(blockSize);
        if (input.error() != QFileDevice::NoError)
            fail(QStringLiteral("cannot read %1: %2").arg(inFile, input.errorString()));
        // An empty read at the end of the file ends the loop; a file that ends inside a page keeps
        // its short last page.
        if (block.isEmpty())
            break;
        auto *bytes = reinterpret_cast<std::uint8_t *>(block.data());
        // Encrypting swaps in the catalogue header before the XOR and decrypting swaps in the
        // engine header after it, so the stored string is always the encrypted catalogue header.
        if (offset == 0 && direction == Direction::Encrypt)
            std::memcpy(bytes, outHeader, 16);
        for (qint64 page = 0; page < block.size(); page += pageSize) {
            // Example: page size 4096 and a 10000-byte file give one block with pages at 0, 4096
            // and 8192, of 4096, 4096 and 1808 bytes.
            const std::size_t length = std::size_t(std::min<qint64>(pageSize, block.size() - page));
            xorWithKeystream(bytes + page, bytes + page, keystream, length);
        }
        if (offset == 0 && direction == Direction::Decrypt)
            std::memcpy(bytes, outHeader, 16);
        if (output.write(block) != block.size())
            fail(QStringLiteral("cannot write %1: %2").arg(outFile, output.errorString()));
    }
    if (!output.commit())
        fail(QStringLiteral("cannot write %1: %2").arg(outFile, output.errorString()));
}

} // namespace

void encryptCatalogueFile(const QString &plainFile, const QString &outFile,
                          const QByteArray &password)
{
    convertCatalogueFile(plainFile, outFile, password, Direction::Encrypt);
}

void decryptCatalogueFile(const QString &encryptedFile, const QString &outFile,
                          const QByteArray &password)
{
    convertCatalogueFile(encryptedFile, outFile, password, Direction::Decrypt);
}
