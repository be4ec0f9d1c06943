/*
 * Turns a help file's sitemap into a flat list of topics and decodes its HTML pages.
 * parseHelpContents scans tags with one regular expression instead of building a document tree.
 * <UL> tags move a depth counter, an opening text/sitemap <OBJECT> starts a topic, its <PARAM>
 * tags fill in the name and the page, and the closing </OBJECT> keeps the topic when it has a
 * name. Attribute values come from a per-thread cache of patterns and then pass through
 * decodeEntities. decodeHelpPage picks a decoder from a charset declared near the start of the
 * page.
 */
#include "forms/HelpContents.h"

#include "forms/ChmArchive.h"
#include "platform/Gbk.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

namespace
{

// The value of one attribute of a tag's attribute text, quoted or not.
// Made once per name: a sitemap of a hundred thousand topics asks for
// hundreds of thousands of attributes.
const QRegularExpression &attributePattern(const QString &name)
{
    // Each thread keeps its own cache, so lookups and inserts need no lock.
    thread_local QHash<QString, QRegularExpression> patterns;
    auto found = patterns.find(name);
    if (found == patterns.end())
        found = patterns.insert(
            name, QRegularExpression(
                      QStringLiteral(R"re((?:^|\s)%1\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'>]+)))re")
                          .arg(name),
                      QRegularExpression::CaseInsensitiveOption));
    return *found;
}

QString attribute(const QString &attributes, const QString &name)
{
    const QRegularExpressionMatch match = attributePattern(name).match(attributes);
    if (!match.hasMatch())
        return {};
    // Only one alternative takes part in a match, and the first group with a start position is
    // that one. So value="" gives an empty string and does not fall through to another group.
    for (int group = 1; group <= 3; ++group) {
        if (match.capturedStart(group) >= 0)
            return match.captured(group);
    }
    return {};
}

// The character references that sitemap values use.
QString decodeEntities(const QString &text)
{
    static const QRegularExpression entity(QStringLiteral("&(#x[0-9a-fA-F]+|#[0-9]+|[a-zA-Z]+);"));
    QString out;
    qsizetype last = 0;
    auto it = entity.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        out += text.mid(last, match.capturedStart() - last);
        const QString name = match.captured(1);
        // The match as written is the default: an unknown name such as "&copy;", or a number that
        // does not parse, stays in the text unchanged.
        QString replacement = match.captured();
        bool ok = false;
        if (name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive)) {
            // "&#x41;" and "&#65;" both become "A".
            const uint code = name.mid(2).toUInt(&ok, 16);
            if (ok)
                replacement = QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
        } else if (name.startsWith(QLatin1Char('#'))) {
            const uint code = name.mid(1).toUInt(&ok, 10);
            if (ok)
                replacement = QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
        } else if (name == QLatin1String("amp")) {
            replacement = QStringLiteral("&");
        } else if (name == QLatin1String("lt")) {
            replacement = QStringLiteral("<");
        } else if (name == QLatin1String("gt")) {
            replacement = QStringLiteral(">");
        } else if (name == QLatin1String("quot")) {
            replacement = QStringLiteral("\"");
        } else if (name == QLatin1String("apos")) {
            replacement = QStringLiteral("'");
        } else if (name == QLatin1String("nbsp")) {
            // A non-breaking space becomes an ordinary space, so names display and compare like
            // typed text.
            replacement = QStringLiteral(" ");
        }
        out += replacement;
        last = match.capturedEnd();
    }
    out += text.mid(last);
    return out;
}

} // namespace

QList<HelpTopic> parseHelpContents(const QString &sitemap)
{
    static const QRegularExpression tag(QStringLiteral(R"(<\s*(/?)\s*([a-zA-Z]+)([^>]*)>)"));
    QList<HelpTopic> topics;
    int listDepth = 0; // open <UL> elements
    bool inItem = false;
    HelpTopic item;
    auto it = tag.globalMatch(sitemap);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const bool closing = !match.captured(1).isEmpty();
        const QString name = match.captured(2).toLower();
        const QString attributes = match.captured(3);
        if (name == QLatin1String("ul")) {
            listDepth += closing ? -1 : 1;
            // A stray closing </UL> cannot push the depth below zero.
            listDepth = qMax(listDepth, 0);
        } else if (name == QLatin1String("object") && !closing) {
            // An object of any other type clears inItem, so its parameters are ignored and it adds
            // no topic.
            inItem = attribute(attributes, QStringLiteral("type"))
                         .compare(QLatin1String("text/sitemap"), Qt::CaseInsensitive) == 0;
            // Items directly inside the outer list are at depth 0, because listDepth is 1 there.
            // An object outside any list also gets 0, and one under 40 nested lists is clamped to
            // kMaxHelpDepth.
            item = HelpTopic{qBound(0, listDepth - 1, kMaxHelpDepth), {}, {}};
        } else if (name == QLatin1String("object") && closing) {
            // A topic with no Name is dropped. A topic with no Local is kept with an empty page.
            if (inItem && !item.name.isEmpty())
                topics.append(item);
            inItem = false;
        } else if (name == QLatin1String("param") && inItem) {
            const QString param = attribute(attributes, QStringLiteral("name")).toLower();
            const QString value = decodeEntities(attribute(attributes, QStringLiteral("value")));
            // A later Name parameter does not replace the first, but a later Local does replace an
            // earlier one.
            if (param == QLatin1String("name") && item.name.isEmpty())
                item.name = value;
            else if (param == QLatin1String("local"))
                item.local = value;
        }
    }
    return topics;
}

QString decodeHelpPage(const QByteArray &bytes)
{
    static const QRegularExpression charset(QStringLiteral(R"(charset\s*=\s*["']?([\w.:-]+))"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Latin-1 maps each byte to one character, so the ASCII declaration is found whatever encoding
    // the page really uses.
    const QString head = QString::fromLatin1(bytes.left(1024));
    const QRegularExpressionMatch match = charset.match(head);
    if (match.hasMatch()) {
        const QString name = match.captured(1).toLower();
        // Any of the three GB names goes to decodeGbk.
        if (name == QLatin1String("gb2312") || name == QLatin1String("gbk") ||
            name == QLatin1String("gb18030"))
            return decodeGbk(bytes);
        // An unknown charset name leaves the decoder invalid, and the page falls through to the
        // UTF-8-then-GBK guess below.
        QStringDecoder decoder(name.toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    return decodeHelpText(bytes);
}
