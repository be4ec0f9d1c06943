// Damaged and crafted copies of a compiled help file: single flipped bits
// all over it, and the fields that decide what a reader allocates or
// divides by (the header words, the LZX control data, the LZX reset table,
// the directory's encoded numbers) set to zero, one, huge and 2^63 values.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>
#include <random>

struct MutatedHelp {
    QString name;
    QByteArray bytes;
};

namespace mutated_help_detail
{

inline void put32(QList<MutatedHelp> &out, const QByteArray &original, qsizetype at,
                  const QString &field)
{
    for (quint32 value : {0u, 1u, 0x7fffffffu, 0xffffffffu}) {
        QByteArray bytes = original;
        qToLittleEndian<quint32>(value, bytes.data() + at);
        out.append({QStringLiteral("%1=%2").arg(field).arg(value), bytes});
    }
}

inline void put64(QList<MutatedHelp> &out, const QByteArray &original, qsizetype at,
                  const QString &field)
{
    for (quint64 value : {quint64(0), quint64(1), quint64(1) << 63, ~quint64(0)}) {
        QByteArray bytes = original;
        qToLittleEndian<quint64>(value, bytes.data() + at);
        out.append({QStringLiteral("%1=%2").arg(field).arg(value), bytes});
    }
}

// The LZX reset table: version 2, a count, entry size 8, table offset 0x28.
inline qsizetype resetTableAt(const QByteArray &bytes)
{
    const QByteArray mark("\x08\0\0\0\x28\0\0\0", 8);
    for (qsizetype at = bytes.indexOf(mark); at >= 8; at = bytes.indexOf(mark, at + 1))
        if (qFromLittleEndian<quint32>(bytes.constData() + at - 8) == 2)
            return at - 8;
    return -1;
}

} // namespace mutated_help_detail

inline QList<MutatedHelp> mutatedHelpFiles(const QByteArray &original, int bitFlips)
{
    using namespace mutated_help_detail;
    QList<MutatedHelp> out;
    std::mt19937 random(20261213);
    for (int i = 0; i < bitFlips; ++i) {
        QByteArray bytes = original;
        // Half of them in the headers and the directory, where lengths live.
        const qsizetype span = i % 2 ? bytes.size() : std::min<qsizetype>(bytes.size(), 4096);
        const qsizetype at = qsizetype(random() % quint32(span));
        const int bit = int(random() % 8);
        bytes[at] = char(bytes[at] ^ (1 << bit));
        out.append({QStringLiteral("bit %1 of byte %2").arg(bit).arg(at), bytes});
    }
    for (qsizetype at = 4; at + 4 <= 0x60; at += 4)
        put32(out, original, at, QStringLiteral("header word %1").arg(at));
    if (const qsizetype itsp = original.indexOf("ITSP"); itsp >= 0)
        for (qsizetype at = itsp + 4; at + 4 <= itsp + 0x54; at += 4)
            put32(out, original, at, QStringLiteral("directory header word %1").arg(at - itsp));
    if (const qsizetype lzxc = original.indexOf("LZXC"); lzxc >= 0) {
        put32(out, original, lzxc + 4, QStringLiteral("LZX version"));
        put32(out, original, lzxc + 8, QStringLiteral("LZX reset interval"));
        put32(out, original, lzxc + 12, QStringLiteral("LZX window"));
        put32(out, original, lzxc + 16, QStringLiteral("LZX cache size"));
    }
    if (const qsizetype table = resetTableAt(original); table >= 0) {
        put32(out, original, table, QStringLiteral("reset table version"));
        put32(out, original, table + 4, QStringLiteral("reset table entries"));
        put32(out, original, table + 8, QStringLiteral("reset table entry size"));
        put32(out, original, table + 12, QStringLiteral("reset table offset"));
        put64(out, original, table + 16, QStringLiteral("uncompressed length"));
        put64(out, original, table + 24, QStringLiteral("compressed length"));
        put64(out, original, table + 32, QStringLiteral("block length"));
        put64(out, original, table + 40, QStringLiteral("second reset entry"));
    }
    // Encoded numbers of the directory (names' lengths, sections, offsets,
    // lengths) made to run on: a byte with the continuation bit set.
    if (const qsizetype pmgl = original.indexOf("PMGL"); pmgl >= 0)
        for (qsizetype at = pmgl + 20; at < std::min(original.size(), pmgl + 420); at += 8) {
            QByteArray bytes = original;
            bytes[at] = char(0xff);
            out.append({QStringLiteral("directory byte %1").arg(at - pmgl), bytes});
        }
    return out;
}
