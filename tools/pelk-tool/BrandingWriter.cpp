/*
 * Turns each branding item into one line of GBK text ended by CR LF. It rejects an item holding a
 * NUL or a character that does not survive a GBK round trip, and wraps in double quotes, with
 * inner quotes doubled, the items that needsQuotes picks.
 */
#include "BrandingWriter.h"

#include "ToolContext.h"
#include "platform/Gbk.h"

namespace
{

// Codes 1 to 32 cover space, tab, CR and LF, so such an item would otherwise be cut apart or lost;
// NUL never gets here because brandingPlainText rejects it first.
bool needsQuotes(const QString &item)
{
    if (item.isEmpty() || item.startsWith(QLatin1Char('"')))
        return true;
    for (QChar c : item)
        if (c.unicode() >= 1 && c.unicode() <= 32)
            return true;
    return false;
}

} // namespace

QByteArray brandingPlainText(const QStringList &items)
{
    QByteArray text;
    for (int i = 0; i < items.size(); ++i) {
        const QString &item = items.at(i);
        if (item.contains(QChar(0)))
            throw ToolError(QStringLiteral("branding item %1 contains a NUL character").arg(i + 1));
        const QByteArray gbk = encodeGbk(item);
        // Decoding the encoded bytes and comparing them catches characters that the encoder
        // silently replaces rather than reports.
        if (decodeGbk(gbk) != item)
            throw ToolError(
                QStringLiteral("branding item %1 (\"%2\") has characters GBK cannot hold")
                    .arg(i + 1)
                    .arg(item));
        if (needsQuotes(item))
            text += '"' + QByteArray(gbk).replace("\"", "\"\"") + '"';
        else
            text += gbk;
        text += "\r\n";
    }
    return text;
}
