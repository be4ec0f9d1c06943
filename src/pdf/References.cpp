#include "pdf/References.h"

#include <QRegularExpression>

namespace
{

// The page's text without the blanks that joining a paragraph's printed
// lines put between two Latin characters ("表4.1 .1"), nor a line break
// before what can only go on with a number ("第4.1.3\n条"); `origin` maps
// each character back to the page's text.
struct JoinedText {
    QString text;
    QList<int> origin;
};

bool goesOnWithNumber(QChar c)
{
    static const QString after = QStringLiteral("条节章款项.)）");
    return after.contains(c);
}

JoinedText joinedText(const ClausePage &page)
{
    JoinedText joined;
    const QString &text = page.text;
    joined.text.reserve(text.size());
    joined.origin.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool beforeLine = i + 1 < text.size() && page.lineStarts.contains(i + 1);
        if (beforeLine && i > 0 && (c == QLatin1Char(' ') || c == QLatin1Char('\n')) &&
            (c == QLatin1Char(' ') || goesOnWithNumber(text.at(i + 1))))
            continue;
        joined.text.append(c);
        joined.origin.append(i);
    }
    return joined;
}

// A blank or nothing at all: where a line starts, after its indent.
bool atLineStart(const ClausePage &page, int offset)
{
    int start = offset;
    while (start > 0 && (page.text.at(start - 1) == QLatin1Char(' ') ||
                         page.text.at(start - 1) == QChar(0x3000)))
        --start;
    return start == 0 || page.text.at(start - 1) == QLatin1Char('\n') ||
           page.lineStarts.contains(start);
}

bool isBlankAt(const QString &text, qsizetype at)
{
    return at < text.size() && (text.at(at).isSpace() || text.at(at) == QChar(0x3000));
}

const QRegularExpression &referencePattern()
{
    // A number: 4, 4.1, 4.1.3, B.0.1; a caption's may end in "-2".
    static const QString number = QStringLiteral("(?:[0-9]{1,2}|[A-Z])(?:\\.[0-9]{1,2}){0,3}");
    static const QString caption =
        QStringLiteral("(?:[0-9]{1,2}|[A-Z])(?:\\.[0-9]{1,2}){1,3}(?:-[0-9]{1,2})?");
    static const QRegularExpression pattern(
        QStringLiteral("(?<own>本(?:标准|规范|规程))?(?:"
                       "(?<di>第)?\\s?(?<n>%1)\\s?(?<w>[条节章])"
                       "(?:\\s?第\\s?[0-9]{1,2}\\s?[款项])*"
                       "|(?<!续|附)(?<tf>[表图])\\s?(?<tn>%2)"
                       "|公?式\\s?[(（]\\s?(?<fn>%2)\\s?[)）]"
                       "|附录\\s?(?<a>[A-Z])(?![A-Za-z])"
                       ")")
            .arg(number, caption));
    return pattern;
}

// What the match names, or nothing when its words and number disagree
// ("第4.1.3章") or a bare number could be any count ("3条").
std::optional<ClauseNumber> namedItem(const QRegularExpressionMatch &match)
{
    if (match.hasCaptured(u"a"))
        return ClauseNumber{ClauseKind::Appendix, match.captured(u"a")};
    if (match.hasCaptured(u"tn")) {
        const bool table = match.captured(u"tf") == QStringLiteral("表");
        return ClauseNumber{table ? ClauseKind::Table : ClauseKind::Figure, match.captured(u"tn")};
    }
    if (match.hasCaptured(u"fn"))
        return ClauseNumber{ClauseKind::Formula, match.captured(u"fn")};
    const QString number = match.captured(u"n");
    const QChar word = match.captured(u"w").front();
    const ClauseKind kind = word == QChar(u'条')   ? ClauseKind::Clause
                            : word == QChar(u'节') ? ClauseKind::Section
                                                   : ClauseKind::Chapter;
    if (kindOfNumber(number) != kind)
        return std::nullopt;
    const bool named = match.hasCaptured(u"di") || match.hasCaptured(u"own");
    if (!named && kind != ClauseKind::Clause)
        return std::nullopt;

    return ClauseNumber{kind, number};
}

} // namespace

QList<TextReference> findReferences(const ClausePage &page)
{
    const JoinedText joined = joinedText(page);
    const QString ascii = withAsciiForms(joined.text);
    QList<TextReference> found;
    auto matches = referencePattern().globalMatch(ascii);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const qsizetype start = match.capturedStart();
        const qsizetype end = match.capturedEnd();
        // A number that goes on before or after is another number.
        if ((start > 0 && (ascii.at(start - 1).isDigit() || ascii.at(start - 1) == '.')) ||
            (end < ascii.size() && ascii.at(end).isDigit()))
            continue;
        const std::optional<ClauseNumber> item = namedItem(match);
        if (!item)
            continue;
        // The last of a list ("第3.0.1、4.1.2、5.1.3条"): lists are not read as links.
        static const QString listMarks = QStringLiteral("、，,（(");
        if (!match.hasCaptured(u"di") && !match.hasCaptured(u"own") && match.hasCaptured(u"n") &&
            start > 0 && listMarks.contains(ascii.at(start - 1)))
            continue;
        const int offset = joined.origin.at(start);
        const bool captionLike = item->kind == ClauseKind::Table ||
                                 item->kind == ClauseKind::Figure ||
                                 item->kind == ClauseKind::Appendix;
        if (captionLike && atLineStart(page, offset) && isBlankAt(ascii, end))
            continue; // the caption or heading itself
        TextReference reference;
        reference.offset = offset;
        reference.length = joined.origin.at(end - 1) + 1 - offset;
        reference.text = joined.text.mid(start, end - start);
        reference.item = *item;
        found.append(reference);
    }
    return found;
}

QList<ResolvedReference> resolveReferences(const ClauseIndex &index, int page,
                                           const ClausePage &text)
{
    QList<ResolvedReference> resolved;
    for (const TextReference &reference : findReferences(text)) {
        if (index.isRunningLine(page, reference.offset))
            continue;
        const std::optional<ClauseItem> target = index.find(reference.item, false);
        if (!target || (target->page == page && target->offset == reference.offset))
            continue;
        resolved.append({reference, *target});
    }
    return resolved;
}
