// The file cipher over whole byte arrays and files, with the size checked.
//
// encipherBuffer and decipherBuffer take a signed 32-bit length; a larger buffer handed to them
// with its size cut to 32 bits would be transformed only in part (or not at
// all), and the rest read as if the cipher had written it. Every caller goes
// through these functions, which refuse such a size instead.
#pragma once

#include "crypto/Des.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <limits>
#include <stdexcept>

// The largest buffer the cipher takes in one call.
inline constexpr qint64 kFileCipherMaxSize = std::numeric_limits<std::int32_t>::max();

// A buffer or file larger than the cipher (or the caller) allows, or a file
// that cannot be read. The message names the file when there is one.
class FileCipherError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

QByteArray encipherBytes(const QByteArray &plain, const DesKey &key);
QByteArray decipherBytes(const QByteArray &cipher, const DesKey &key);

// Deciphers length bytes in place, for a reader that works through a large
// file in slices of whole 8-byte blocks; the same size check.
void decipherInPlace(std::uint8_t *bytes, qint64 length, const DesKey &key);

// Reads and deciphers a whole file. A file larger than maxSize (at most
// kFileCipherMaxSize) is refused before any of it is read.
QByteArray decipherFile(const QString &path, const DesKey &key,
                        qint64 maxSize = kFileCipherMaxSize);
// The same, enciphering.
QByteArray encipherFile(const QString &path, const DesKey &key,
                        qint64 maxSize = kFileCipherMaxSize);
