/*
 * Turns the enciphered branding file into display strings. readBrandingFile deciphers the file,
 * splitBrandingItems cuts the plain bytes into items, and each item is decoded from GBK.
 * brandingTexts then maps the first five items by position onto named fields.
 */
#include "catalogue/Branding.h"

#include "crypto/FileCipher.h"
#include "platform/Gbk.h"

#include <QFile>

namespace
{

bool isSeparator(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 1 && u <= 32;
}

bool isGbkLead(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x81 && u <= 0xFE;
}

// Reads a quoted item starting at text[pos] == '"'; returns the position
// after the closing quote (or the end when it is never closed).
qsizetype readQuoted(const QByteArray &text, qsizetype pos, QByteArray &item)
{
    ++pos; // opening quote
    while (pos < text.size()) {
        const char c = text[pos];
        if (c == '"') {
            // Inside quotes a doubled quote stands for one, so "a ""b"" c" gives the item a "b" c.
            if (pos + 1 < text.size() && text[pos + 1] == '"') {
                item += '"';
                pos += 2;
                continue;
            }
            return pos + 1;
        }
        // A GBK lead byte takes the byte after it, so the second byte of a pair is never tested as
        // a quote or separator. A lead byte at the very end is taken alone.
        const qsizetype width = (isGbkLead(c) && pos + 1 < text.size()) ? 2 : 1;
        item += text.mid(pos, width);
        pos += width;
    }
    return pos;
}

qsizetype readPlain(const QByteArray &text, qsizetype pos, QByteArray &item)
{
    while (pos < text.size() && !isSeparator(text[pos])) {
        const qsizetype width = (isGbkLead(text[pos]) && pos + 1 < text.size()) ? 2 : 1;
        item += text.mid(pos, width);
        pos += width;
    }
    return pos;
}

} // namespace

QList<QByteArray> splitBrandingItems(const QByteArray &plain)
{
    const qsizetype end = plain.indexOf('\0');
    const QByteArray text = end < 0 ? plain : plain.left(end);

    QList<QByteArray> items;
    qsizetype pos = 0;
    while (pos < text.size()) {
        if (isSeparator(text[pos])) {
            ++pos;
            continue;
        }
        QByteArray item;
        pos = text[pos] == '"' ? readQuoted(text, pos, item) : readPlain(text, pos, item);
        items.append(item);
    }
    return items;
}

QStringList readBrandingFile(const QString &path, const DesKey &key)
{
    QFile file(path);
    // The file is opened and closed only to report a missing or unreadable file with this message
    // before deciphering.
    if (!file.open(QIODevice::ReadOnly))
        throw BrandingError(QStringLiteral("Cannot open file %1").arg(path).toStdString());
    file.close();
    QByteArray plain;
    try {
        plain = decipherFile(path, key, kBrandingMaxSize);
    } catch (const FileCipherError &error) {
        throw BrandingError(error.what());
    }

    QStringList items;
    for (const QByteArray &item : splitBrandingItems(plain))
        items.append(decodeGbk(item));
    return items;
}

BrandingTexts brandingTexts(const QStringList &items)
{
    // Items are numbered from 1. QList::value gives an empty string past the end, so a file with
    // two items leaves the data version, link text and link URL empty.
    const auto item = [&items](int n) { return items.value(n - 1); };
    return {item(1), item(2), item(3), item(4), item(5)};
}
