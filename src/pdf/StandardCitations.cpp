#include "pdf/StandardCitations.h"

#include <QRegularExpression>
#include <vector>

namespace
{

// ASCII for full-width forms, '-' for dashes, ' ' for every blank: one
// character for one, so that places carry over to the text as it is.
QChar folded(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 0xFF01 && u <= 0xFF5E)
        return QChar(char16_t(u - 0xFEE0));
    if (u == 0x3000 || u == 0x00A0 || u == QLatin1Char('\t'))
        return QLatin1Char(' ');
    if (u == 0x2014 || u == 0x2013 || u == 0x2012 || u == 0x2010 || u == 0x2212)
        return QLatin1Char('-');
    return c;
}

bool isLineBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// The text as the pattern reads it: folded, without line breaks, with the
// offset of each of its characters in the text.
struct CompactText {
    QString text;
    std::vector<int> offsets;
};

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isAsciiLetter(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

// Whether the line that starts at `from` starts with an item's number
// ("2 《…》", "1.0.2 …"): the break before it ends whatever number stood
// before, as in a list of cited standards.
bool startsNumberedLine(const QString &text, qsizetype from)
{
    qsizetype i = from;
    while (i < text.size() && isAsciiDigit(folded(text.at(i))))
        ++i;
    if (i == from || i >= text.size())
        return false;
    const QChar after = folded(text.at(i));
    if (after == QLatin1Char(' '))
        return true;
    return after == QLatin1Char('.') && i + 1 < text.size() && isAsciiDigit(folded(text.at(i + 1)));
}

// A line break is skipped, since a number may break anywhere, unless no
// number can run across it: after a digit before a letter, or before a
// numbered line. There it stays as a separator no number crosses.
CompactText compact(const QString &text)
{
    constexpr char16_t kSeparator = 0x2029;
    CompactText result;
    result.text.reserve(text.size());
    result.offsets.reserve(size_t(text.size()) + 1);
    for (int i = 0; i < text.size(); ++i) {
        if (!isLineBreak(text.at(i))) {
            result.text.append(folded(text.at(i)));
            result.offsets.push_back(i);
            continue;
        }
        int next = i;
        while (next < text.size() && isLineBreak(text.at(next)))
            ++next;
        const QChar before = result.text.isEmpty() ? QChar() : result.text.back();
        const QChar after = next < text.size() ? folded(text.at(next)) : QChar();
        if ((isAsciiDigit(before) && isAsciiLetter(after)) || startsNumberedLine(text, next)) {
            result.text.append(QChar(kSeparator));
            result.offsets.push_back(i);
        }
        i = next - 1;
    }
    result.offsets.push_back(int(text.size()));
    return result;
}

// The codes of Chinese standards: national, the trades' (construction,
// urban works, transport, power, water ...), the association's, group
// standards ("T/CECS") and the provinces' ("DB11", "DBJ15"), each perhaps
// recommended ("/T") or guiding ("/Z"). Longer codes first.
const QRegularExpression &citationPattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        "(?<![A-Z0-9/])((?:T */ "
        "*)?(?:GBJ|GB|JGJ|JG|CJJ|CJ|CECS|JTG|JTJ|JTS|JC|TB|DL|SL|SH|SY|HG|YB|"
        "NB|HJ|GA|JB|DBJ[0-9]{0,2}|DB[0-9]{2})(?: */ *[TZ])?) *([0-9]+(?:\\.[0-9]+)*)"
        "(?: *([-:]) *([0-9]{4}|[0-9]{2})(?![0-9]))?"));
    return pattern;
}

QString withoutSpaces(QString text)
{
    text.remove(QLatin1Char(' '));
    return text;
}

// The standard a number names, for leaving out the document's own.
QString standardOf(const QString &number)
{
    const CompactText text = compact(number);
    const QRegularExpressionMatch match = citationPattern().match(text.text);
    if (!match.hasMatch())
        return QString();
    return withoutSpaces(match.captured(1)) + match.captured(2);
}

// The name in 《》 that stands just before `at` (blanks and an opening
// bracket between), with where its 《 stands in the compact text.
struct NameBefore {
    QString name;
    qsizetype at = -1;
};

NameBefore nameBefore(const QString &text, qsizetype at)
{
    constexpr qsizetype kLongestName = 80;
    qsizetype i = at - 1;
    while (i >= 0 && text.at(i) == QLatin1Char(' '))
        --i;
    if (i >= 0 && (text.at(i) == QLatin1Char('(') || text.at(i) == QChar(0xFF08)))
        --i;
    while (i >= 0 && text.at(i) == QLatin1Char(' '))
        --i;
    if (i < 0 || text.at(i) != QChar(0x300B)) // 》
        return {};
    const qsizetype close = i;
    for (qsizetype open = close - 1; open >= 0 && close - open <= kLongestName; --open) {
        if (text.at(open) == QChar(0x300B))
            return {};
        if (text.at(open) == QChar(0x300A)) // 《
            return {text.mid(open + 1, close - open - 1).trimmed(), open};
    }
    return {};
}

} // namespace

QString StandardCitation::standard() const
{
    const qsizetype blank = number.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return number;
    QString serial = number.mid(blank + 1);
    const qsizetype year = serial.indexOf(QRegularExpression(QStringLiteral("[-:]")));
    if (year >= 0)
        serial.truncate(year);
    return number.left(blank) + serial;
}

bool StandardCitation::hasYear() const
{
    return standard().size() + 1 < number.size();
}

QList<StandardCitation> findStandardCitations(const QString &text, const QString &ownNumber)
{
    QList<StandardCitation> citations;
    const CompactText compactText = compact(text);
    const QString own = ownNumber.isEmpty() ? QString() : standardOf(ownNumber);
    QRegularExpressionMatchIterator matches = citationPattern().globalMatch(compactText.text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const QString code = withoutSpaces(match.captured(1));
        if (!own.isEmpty() && code + match.captured(2) == own)
            continue;
        StandardCitation citation;
        citation.number = code + QLatin1Char(' ') + match.captured(2);
        if (match.hasCaptured(4) && !match.captured(4).isEmpty())
            citation.number += match.captured(3) + match.captured(4);
        const qsizetype start = match.capturedStart(0);
        const qsizetype end = match.capturedEnd(0);
        citation.offset = compactText.offsets[size_t(start)];
        citation.length = compactText.offsets[size_t(end - 1)] + 1 - citation.offset;
        const NameBefore name = nameBefore(compactText.text, start);
        if (name.at >= 0) {
            citation.name = name.name;
            citation.nameOffset = compactText.offsets[size_t(name.at)];
        }
        citations.append(citation);
    }
    return citations;
}

const StandardCitation *citationAt(const QList<StandardCitation> &citations, int offset)
{
    for (const StandardCitation &citation : citations)
        if (offset >= citation.offset && offset < citation.offset + citation.length)
            return &citation;
    return nullptr;
}
