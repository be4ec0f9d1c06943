/*
 * Turns typed or printed references ("第4.1.3条", "表4.1.3-2", "附录B") into a kind and a bare number,
 * and turns them back into labels and citations. Typed text is normalized first, then checked
 * against a number pattern of up to four parts: one to three digits each, with a single letter
 * allowed as the first part. clauseSortKey turns a number into integers, counting letters from
 * 1000. isNextClause compares two such keys to decide whether one number can directly follow the
 * other in a standard's order.
 */
#include "pdf/ClauseNumber.h"

#include <QRegularExpression>

#include <algorithm>

namespace
{

// A letter of a number counts after every chapter's digits.
constexpr int firstLetterKey = 1000;

// Full-width digits, letters and points as their ASCII forms, the
// ideographic full stop as a point, no blanks, letters in upper case.
QString normalizedTyped(const QString &typed)
{
    // NFKC turns full-width digits and letters into ASCII, so "４．１" becomes "4.1" before the
    // ideographic full stops are replaced.
    QString text = typed.normalized(QString::NormalizationForm_KC);
    text.replace(QChar(0x3002), QLatin1Char('.')); // 。
    text.replace(QChar(0xFF61), QLatin1Char('.')); // ｡ (NFKC keeps it)
    QString compact;
    for (const QChar c : std::as_const(text))
        if (!c.isSpace())
            compact.append(c);
    return compact.toUpper();
}

bool isNumber(const QString &text)
{
    // "4.1.3" and "B.0.2" match; "4.1.3.2.1" (five parts), "1234" and "AB" do not.
    static const QRegularExpression number(
        QStringLiteral("^(?:[0-9]{1,3}|[A-Z])(?:\\.[0-9]{1,3}){0,3}$"));
    return number.match(text).hasMatch();
}

// A table's or figure's number may carry "-2" for the second of a clause.
bool isCaptionNumber(const QString &text)
{
    static const QRegularExpression number(
        QStringLiteral("^(?:[0-9]{1,3}|[A-Z])(?:\\.[0-9]{1,3}){0,3}(?:-[0-9]{1,2})?$"));
    return number.match(text).hasMatch();
}

std::optional<ClauseNumber> captionNumber(ClauseKind kind, const QString &number)
{
    if (!isCaptionNumber(number))
        return std::nullopt;
    return ClauseNumber{kind, number};
}

// "第4.1.3条" → "4.1.3"; the label's words around a bare number.
QString withoutClauseWords(QString text)
{
    if (text.startsWith(QStringLiteral("第")))
        text.remove(0, 1);
    static const QString suffixes = QStringLiteral("条节章款");
    if (!text.isEmpty() && suffixes.contains(text.back()))
        text.chop(1);
    return text;
}

} // namespace

std::optional<ClauseNumber> parseClauseNumber(const QString &typed)
{
    const QString text = normalizedTyped(typed);
    if (text.startsWith(QStringLiteral("附录"))) {
        const QString rest = text.mid(2);
        // Only a letter may lead the number after 附录: "附录B" gives "B", while "附录3" gives nothing.
        if (!isNumber(rest) || !rest.front().isLetter())
            return std::nullopt;
        return ClauseNumber{kindOfNumber(rest), rest};
    }
    if (text.startsWith(QStringLiteral("表")))
        return captionNumber(ClauseKind::Table, text.mid(1));
    if (text.startsWith(QStringLiteral("图")))
        return captionNumber(ClauseKind::Figure, text.mid(1));
    // The clause words are stripped only after the 附录, 表 and 图 checks, so "第4.1.3条" yields "4.1.3"
    // of kind Clause.
    const QString number = withoutClauseWords(text);
    if (!isNumber(number))
        return std::nullopt;
    return ClauseNumber{kindOfNumber(number), number};
}

ClauseKind kindOfNumber(const QString &number)
{
    // Parts are counted by their points: "4" is a chapter ("B" an appendix), "4.1" is a section,
    // and anything deeper is a clause, so "B.0.1" is a Clause.
    const qsizetype depth = number.count(QLatin1Char('.')) + 1;
    if (depth == 1)
        return number.front().isLetter() ? ClauseKind::Appendix : ClauseKind::Chapter;
    return depth == 2 ? ClauseKind::Section : ClauseKind::Clause;
}

QString citationName(const ClauseNumber &item)
{
    switch (item.kind) {
    case ClauseKind::Chapter:
        return QStringLiteral("第%1章").arg(item.number);
    case ClauseKind::Section:
        return QStringLiteral("第%1节").arg(item.number);
    case ClauseKind::Clause:
        return QStringLiteral("第%1条").arg(item.number);
    case ClauseKind::Formula:
        return QStringLiteral("式(%1)").arg(item.number);
    default:
        return itemLabel(item); // 附录B, 表4.1.3, 图4.1.3
    }
}

QList<int> clauseSortKey(const QString &number)
{
    QList<int> key;
    // "B.2-3" gives [1001, 2, 3]: the caption's suffix becomes one more part, last in the key.
    const QString main = number.section(QLatin1Char('-'), 0, 0);
    for (const QString &part : main.split(QLatin1Char('.'))) {
        if (part.size() == 1 && part.front().isLetter())
            key.append(firstLetterKey + (part.front().unicode() - 'A'));
        else
            key.append(part.toInt());
    }
    if (number.contains(QLatin1Char('-')))
        key.append(number.section(QLatin1Char('-'), 1).toInt());
    return key;
}

namespace
{

// What may follow the part that moved on: nothing, or the first subparts
// (4.2 → 4.2.1, chapter 4 → 4.0.1 when it has no sections).
bool isFirstSubpart(const QList<int> &number, qsizetype from)
{
    for (qsizetype i = from; i < number.size(); ++i) {
        // A 0 right after the part that moved is allowed only when more parts follow it, so 4.0.1
        // may follow 3.x but a bare 4.0 may not.
        const bool unnumberedSection = i == from && number.size() - from > 1 && number.at(i) == 0;
        if (number.at(i) != 1 && !unnumberedSection)
            return false;
    }
    return true;
}

bool stepsOn(int previous, int next)
{
    // After a chapter's digits, appendix A (key 1000) may come next, whatever the chapter's
    // number.
    return next == previous + 1 || (next == firstLetterKey && previous < firstLetterKey);
}

bool samePrefix(const QList<int> &a, const QList<int> &b, qsizetype length)
{
    // Callers keep length within the sizes of both lists.
    return std::equal(a.begin(), a.begin() + length, b.begin());
}

} // namespace

// Called for many pairs of a long standard's line starts: no allocation.
bool isNextClause(const QList<int> &previous, const QList<int> &next)
{
    const qsizetype depth = previous.size();
    // Going one or more levels down: [4,2] followed by [4,2,1] is accepted.
    if (next.size() > depth && samePrefix(previous, next, depth) && isFirstSubpart(next, depth))
        return true;
    // Otherwise each part, from the deepest up, is tried as the one that stepped on: [4,2,3] then
    // [4,3,1] succeeds at the second part (2→3, then 1), and [9,3,2] then [1000,0,1] (A.0.1)
    // succeeds at the first.
    for (qsizetype moved = std::min(depth, next.size()); moved >= 1; --moved) {
        if (samePrefix(previous, next, moved - 1) &&
            stepsOn(previous.at(moved - 1), next.at(moved - 1)) && isFirstSubpart(next, moved))
            return true;
    }
    return false;
}

QString itemLabel(const ClauseNumber &item)
{
    switch (item.kind) {
    case ClauseKind::Appendix:
        return QStringLiteral("附录") + item.number;
    case ClauseKind::Table:
        return QStringLiteral("表") + item.number;
    case ClauseKind::Figure:
        return QStringLiteral("图") + item.number;
    case ClauseKind::Formula:
        return QStringLiteral("式") + item.number;
    default:
        return item.number;
    }
}
