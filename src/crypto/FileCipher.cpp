#include "crypto/FileCipher.h"

#include <QFile>
#include <algorithm>

namespace
{

enum class Mode { Encipher, Decipher };

void checkLength(qint64 length)
{
    if (length > kFileCipherMaxSize)
        throw FileCipherError(QStringLiteral("%1 bytes are more than the file cipher takes "
                                             "(at most %2 bytes)")
                                  .arg(length)
                                  .arg(kFileCipherMaxSize)
                                  .toStdString());
}

// The cipher has no chaining, so it may write over what it reads: a file is
// transformed in the one buffer it was read into.
QByteArray transformInPlace(QByteArray bytes, const DesKey &key, Mode mode)
{
    checkLength(bytes.size());
    auto *data = reinterpret_cast<std::uint8_t *>(bytes.data());
    const auto length = std::int32_t(bytes.size());
    if (mode == Mode::Encipher)
        encipherBuffer(data, data, length, key);
    else
        decipherBuffer(data, data, length, key);
    return bytes;
}

QByteArray readChecked(const QString &path, qint64 maxSize)
{
    maxSize = std::min(maxSize, kFileCipherMaxSize);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileCipherError(
            QStringLiteral("cannot read %1: %2").arg(path, file.errorString()).toStdString());
    // The size is checked before reading, so a huge (or sparse) file costs nothing.
    if (file.size() > maxSize)
        throw FileCipherError(QStringLiteral("%1 is too large: %2 bytes, at most %3 are allowed")
                                  .arg(path)
                                  .arg(file.size())
                                  .arg(maxSize)
                                  .toStdString());
    // One buffer of the file's size, read into directly.
    QByteArray bytes(file.size(), Qt::Uninitialized);
    const qint64 got = file.read(bytes.data(), bytes.size());
    // A file that grew while it was read is refused rather than cut short.
    char extra = 0;
    const bool grew = file.read(&extra, 1) > 0;
    if (got < 0 || file.error() != QFileDevice::NoError)
        throw FileCipherError(
            QStringLiteral("cannot read %1: %2").arg(path, file.errorString()).toStdString());
    if (grew || got != bytes.size())
        throw FileCipherError(
            QStringLiteral("cannot read %1: it changed while it was read").arg(path).toStdString());
    return bytes;
}

} // namespace

QByteArray encipherBytes(const QByteArray &plain, const DesKey &key)
{
    return transformInPlace(plain, key, Mode::Encipher);
}

QByteArray decipherBytes(const QByteArray &cipher, const DesKey &key)
{
    return transformInPlace(cipher, key, Mode::Decipher);
}

void decipherInPlace(std::uint8_t *bytes, qint64 length, const DesKey &key)
{
    checkLength(length);
    decipherBuffer(bytes, bytes, std::int32_t(length), key);
}

QByteArray decipherFile(const QString &path, const DesKey &key, qint64 maxSize)
{
    return transformInPlace(readChecked(path, maxSize), key, Mode::Decipher);
}

QByteArray encipherFile(const QString &path, const DesKey &key, qint64 maxSize)
{
    return transformInPlace(readChecked(path, maxSize), key, Mode::Encipher);
}
