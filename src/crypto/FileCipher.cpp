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

QByteArray transform(const QByteArray &in, const DesKey &key, Mode mode)
{
    checkLength(in.size());
    QByteArray out(in.size(), Qt::Uninitialized);
    const auto *src = reinterpret_cast<const std::uint8_t *>(in.constData());
    auto *dst = reinterpret_cast<std::uint8_t *>(out.data());
    const auto length = std::int32_t(in.size());
    if (mode == Mode::Encipher)
        encipherBuffer(src, dst, length, key);
    else
        decipherBuffer(src, dst, length, key);
    return out;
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
    QByteArray bytes = file.read(file.size());
    // A file that grew while it was read is refused rather than cut short.
    const bool grew = !file.read(1).isEmpty();
    if (file.error() != QFileDevice::NoError)
        throw FileCipherError(
            QStringLiteral("cannot read %1: %2").arg(path, file.errorString()).toStdString());
    if (grew || bytes.size() != file.size())
        throw FileCipherError(
            QStringLiteral("cannot read %1: it changed while it was read").arg(path).toStdString());
    return bytes;
}

} // namespace

QByteArray encipherBytes(const QByteArray &plain, const DesKey &key)
{
    return transform(plain, key, Mode::Encipher);
}

QByteArray decipherBytes(const QByteArray &cipher, const DesKey &key)
{
    return transform(cipher, key, Mode::Decipher);
}

void decipherInPlace(std::uint8_t *bytes, qint64 length, const DesKey &key)
{
    checkLength(length);
    decipherBuffer(bytes, bytes, std::int32_t(length), key);
}

QByteArray decipherFile(const QString &path, const DesKey &key, qint64 maxSize)
{
    return decipherBytes(readChecked(path, maxSize), key);
}

QByteArray encipherFile(const QString &path, const DesKey &key, qint64 maxSize)
{
    return encipherBytes(readChecked(path, maxSize), key);
}
