#include "platform/ShownText.h"

#include <QStringList>

namespace
{

// Tabs take only this many characters of a name; the rest is in the tool
// tip.
constexpr qsizetype kMaxCaptionChars = 32;
// Tool tips beyond this length are no longer read, only laid out.
constexpr qsizetype kMaxToolTipChars = 1000;

bool isDirectionControl(char16_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

// The Control Pictures block holds a symbol for each C0 control and DEL.
QChar pictureOf(char16_t c)
{
    if (c < 0x20)
        return QChar(char16_t(0x2400 + c));
    if (c == 0x7F)
        return QChar(char16_t(0x2421));
    return QChar(char16_t(0xFFFD)); // C1 controls have no picture
}

bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

} // namespace

QString shownText(const QString &text)
{
    QString shown = text;
    for (QChar &c : shown) {
        const char16_t code = c.unicode();
        if (isControl(code))
            c = pictureOf(code);
        else if (isDirectionControl(code))
            c = QChar(char16_t(0xFFFD));
    }
    return shown;
}

QString shownHtml(const QString &text)
{
    return shownText(text).toHtmlEscaped();
}

QString shortenedText(const QString &text, qsizetype maxChars)
{
    // Only the part that can be shown is looked at, however long the text.
    if (text.size() <= maxChars)
        return shownText(text);
    qsizetype keep = qMax<qsizetype>(maxChars - 1, 0);
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    return shownText(text.left(keep)) + QChar(char16_t(0x2026));
}

QString tabCaption(const QString &text)
{
    QString caption = shortenedText(text, kMaxCaptionChars);
    caption.replace(QLatin1Char('&'), QLatin1String("&&"));
    return caption;
}

QString plainToolTip(const QString &text)
{
    if (text.isEmpty())
        return {};
    // The paragraph keeps the text's spaces and wraps a long name.
    return QStringLiteral("<p style='white-space:pre-wrap'>") +
           shortenedText(text, kMaxToolTipChars).toHtmlEscaped() + QStringLiteral("</p>");
}

QString plainToolTipLines(const QString &text)
{
    constexpr qsizetype maxLines = 30;
    QStringList lines = text.split(QLatin1Char('\n'));
    const bool cut = lines.size() > maxLines;
    lines = lines.mid(0, maxLines);
    for (QString &line : lines)
        line = shortenedText(line, kMaxToolTipChars).toHtmlEscaped();
    if (cut)
        lines.append(QStringLiteral("…"));
    return text.isEmpty() ? QString()
                          : QStringLiteral("<p style='white-space:pre-wrap'>") +
                                lines.join(QStringLiteral("<br>")) + QStringLiteral("</p>");
}
