/*
 * Decides whether bytes are an SVG and rewrites an SVG by streaming its XML from a reader into a
 * writer, leaving out what could reach outside the image. Each start element's attributes go
 * through keepsAttribute: href names go to isInsideReference, and every other value goes to
 * styleReachesOutside. Text inside style elements gets the same style test and is left out whole
 * when it fails.
 */
#include "forms/SafeSvg.h"

#include <QBuffer>
#include <QImageReader>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace
{

// Only the leading bytes are compared with four fixed signatures, so empty or short input matches
// none.
bool isRasterImage(const QByteArray &bytes)
{
    return bytes.startsWith("\x89PNG\r\n\x1a\n") || bytes.startsWith("\xff\xd8\xff") ||
           bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a");
}

// The bytes of a data: URI, base64 or percent-encoded.
QByteArray dataUriBytes(QStringView uri)
{
    // The header is everything before the first comma, so the payload may hold more commas; with
    // no comma the result is empty, and the reference is then dropped.
    const qsizetype comma = uri.indexOf(QLatin1Char(','));
    if (comma < 0)
        return {};
    const QStringView header = uri.left(comma);
    const QByteArray payload = uri.mid(comma + 1).toUtf8();
    // Only a header ending in ;base64, in any case, is base64-decoded, as in
    // data:image/png;base64,...; any other header is read as percent-encoded.
    if (header.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive))
        return QByteArray::fromBase64(payload);
    return QByteArray::fromPercentEncoding(payload);
}

// A reference the SVG may keep: a part of itself, or an image written into
// it that cannot itself be an SVG with references of its own.
bool isInsideReference(QStringView value)
{
    const QStringView target = value.trimmed();
    if (target.startsWith(QLatin1Char('#')))
        return true;
    if (target.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return isRasterImage(dataUriBytes(target));
    return false;
}

// True when style text imports a sheet or names a url() outside the image.
bool styleReachesOutside(QStringView css)
{
    if (css.contains(QLatin1String("@import"), Qt::CaseInsensitive))
        return true;
    qsizetype at = css.indexOf(QLatin1String("url("), 0, Qt::CaseInsensitive);
    while (at >= 0) {
        const qsizetype begin = at + 4;
        const qsizetype end = css.indexOf(QLatin1Char(')'), begin);
        // With no closing parenthesis the target runs to the end. Example: for fill:url(#g), at is
        // 5, begin 9 and end 11, and #g passes; url("a.png") becomes a.png and returns true, as
        // does an empty url().
        QStringView target = css.mid(begin, end < 0 ? -1 : end - begin).trimmed();
        if (target.startsWith(QLatin1Char('"')) || target.startsWith(QLatin1Char('\'')))
            target = target.mid(1).chopped(target.size() > 1 ? 1 : 0);
        // CSS escapes could spell a path in pieces; only plain fragments pass.
        if (target.contains(QLatin1Char('\\')) || !target.startsWith(QLatin1Char('#')))
            return true;
        at = css.indexOf(QLatin1String("url("), begin, Qt::CaseInsensitive);
    }
    return false;
}

bool isHref(QStringView qualifiedName)
{
    // Namespace processing is off and names arrive as written, so this matches plain href and any
    // prefix ending in :href, such as xlink:href.
    return qualifiedName.compare(QLatin1String("href"), Qt::CaseInsensitive) == 0 ||
           qualifiedName.endsWith(QLatin1String(":href"), Qt::CaseInsensitive);
}

bool keepsAttribute(const QXmlStreamAttribute &attribute)
{
    const QStringView value = attribute.value();
    if (isHref(attribute.qualifiedName()))
        return isInsideReference(value);
    // This test applies to every non-href attribute, not only style: any value holding @import or
    // a non-fragment url( is dropped.
    return !styleReachesOutside(value);
}

void writeStartElement(const QXmlStreamReader &reader, QXmlStreamWriter &writer)
{
    writer.writeStartElement(reader.qualifiedName().toString());
    for (const QXmlStreamAttribute &attribute : reader.attributes()) {
        if (keepsAttribute(attribute))
            writer.writeAttribute(attribute.qualifiedName().toString(),
                                  attribute.value().toString());
    }
}

} // namespace

bool isSvgImage(const QByteArray &bytes)
{
    // The reader is given no file name, so the format comes from the content alone.
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    return format == "svg" || format == "svgz";
}

std::optional<QByteArray> svgWithoutExternalReferences(const QByteArray &svg)
{
    QXmlStreamReader reader(svg);
    reader.setNamespaceProcessing(false); // names and xmlns attributes kept as written
    QByteArray out;
    QXmlStreamWriter writer(&out);
    int styleDepth = 0; // open <style> elements
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
            writer.writeStartDocument();
            break;
        case QXmlStreamReader::EndDocument:
            writer.writeEndDocument();
            break;
        case QXmlStreamReader::StartElement:
            // Any element whose qualified name ends in style, in any case, counts, and nested ones
            // are counted too.
            if (reader.qualifiedName().endsWith(QLatin1String("style"), Qt::CaseInsensitive))
                ++styleDepth;
            writeStartElement(reader, writer);
            break;
        case QXmlStreamReader::EndElement:
            if (reader.qualifiedName().endsWith(QLatin1String("style"), Qt::CaseInsensitive))
                styleDepth = qMax(0, styleDepth - 1);
            writer.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            // A failing text node is dropped whole, while its style element is still written.
            if (styleDepth > 0 && styleReachesOutside(reader.text()))
                break;
            if (reader.isCDATA())
                writer.writeCDATA(reader.text().toString());
            else
                writer.writeCharacters(reader.text().toString());
            break;
        default: // the DTD, entity references, comments, processing instructions
            break;
        }
    }
    // A parse error, including input that is not XML, gives nothing rather than a partial copy.
    if (reader.hasError())
        return std::nullopt;
    return out;
}
