/*
 * Works out which standards replace which by matching each standard's number against the replaced
 * numbers listed by the others, and turns that, with start dates, into status texts. Numbers are
 * compared in a folded form, so differently typed numbers match: compatibility-normalised, dashes
 * made '-', blanks dropped, upper case. Replacements indexes all books once. replacedOn and
 * pendingReplacement split a replacement by whether the newer standard has started by a given day,
 * and the text functions build on those two.
 */
#include "catalogue/StandardStatus.h"

#include <QRegularExpression>

namespace
{

QString asciiForms(const QString &text)
{
    // NFKC turns full-width digits, letters and punctuation into their ASCII forms; the four dash
    // characters listed are then mapped to '-'.
    QString folded = text.normalized(QString::NormalizationForm_KC);
    for (QChar &c : folded)
        if (c == QChar(0x2014) || c == QChar(0x2013) || c == QChar(0x2012) || c == QChar(0x2010))
            c = QLatin1Char('-');
    return folded;
}

} // namespace

QStringList replacedNumbers(const QString &altNum)
{
    // A replaced-number field is split at commas and semicolons of either width and at '、'. Each
    // piece may still hold several numbers separated only by blanks.
    static const QRegularExpression separators(QStringLiteral("[,，、;；]"));
    QStringList numbers;
    for (const QString &piece : asciiForms(altNum).split(separators)) {
        QString number;
        for (const QString &token :
             piece.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
            // "GB 50010-2002": the prefix goes with the number after it.
            const bool afterPrefix = !number.isEmpty() && (number.back().isLetter() ||
                                                           number.back() == QLatin1Char('/'));
            // A token ends the current number unless the number ends in a letter or '/', or the
            // token starts with '/'. "GB 50010-2002 GB/T 123-2000" gives the tokens GB,
            // 50010-2002, GB/T and 123-2000. These yield "GB 50010-2002", then "GB/T 123-2000",
            // because '2' before "GB/T" closes the first number.
            if (!number.isEmpty() && !afterPrefix && !token.startsWith(QLatin1Char('/'))) {
                numbers.append(number);
                number.clear();
            }
            if (!number.isEmpty())
                number += QLatin1Char(' ');
            number += token;
        }
        if (!number.isEmpty())
            numbers.append(number);
    }
    return numbers;
}

// Folds a number for matching: "gb 50010-2002" becomes "GB50010-2002".
QString comparableNumber(const QString &number)
{
    QString compact;
    for (const QChar c : asciiForms(number))
        if (!c.isSpace())
            compact.append(c.toUpper());
    return compact;
}

std::optional<QDate> parseStandardDate(const QString &text)
{
    // Accepts a four-digit year followed by month and day, separated by '-', '.' or '/', or
    // written with 年…月, with blanks allowed between the parts. Examples are "2021-4-1",
    // "2021.04.01" and "2021年4月1日". The month lands in group 2, 3, 4 or 5 depending on the form.
    static const QRegularExpression form(QStringLiteral(
        "^([0-9]{4})\\s*(?:-\\s*([0-9]{1,2})\\s*-|\\.\\s*([0-9]{1,2})\\s*\\.|/\\s*([0-9]{1,2})\\s*/"
        "|年\\s*([0-9]{1,2})\\s*月)\\s*([0-9]{1,2})\\s*(日?)$"));
    const QRegularExpressionMatch match = form.match(asciiForms(text).trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const bool chinese = match.hasCaptured(5);
    // Group 7 always takes part but may be empty. A trailing 日 is accepted only after the 年…月
    // form.
    if (match.hasCaptured(7) && !match.captured(7).isEmpty() && !chinese)
        return std::nullopt; // "2021-4-1日"
    int month = 0;
    // Only one of groups 2 to 5 can match, so this loop picks up that form's month.
    for (int group = 2; group <= 5; ++group)
        if (match.hasCaptured(group))
            month = match.captured(group).toInt();
    // QDate rejects impossible days, so "2021-2-30" gives nothing.
    const QDate date(match.captured(1).toInt(), month, match.captured(6).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString chineseDate(const QDate &date)
{
    return QStringLiteral("%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day());
}

QString replacedByText(const StandardLink &newer)
{
    return QStringLiteral("已被《%1》%2 替代").arg(newer.Name, newer.Num);
}

QString pendingReplacementText(const StandardLink &newer)
{
    return QStringLiteral("将于 %1 被《%2》%3 替代")
        .arg(chineseDate(newer.Start), newer.Name, newer.Num);
}

Replacements::Replacements(const QList<BookRecord> &books)
{
    // Several books may share one folded number. The pointers point into books and are used only
    // within this constructor; the links store copies of the fields.
    QHash<QString, QList<const BookRecord *>> byNumber;
    for (const BookRecord &book : books) {
        if (!book.Num.trimmed().isEmpty())
            byNumber[comparableNumber(book.Num)].append(&book);
        if (const std::optional<QDate> start = parseStandardDate(book.StartDate))
            m_starts.insert(book.ID, *start);
    }
    for (const BookRecord &newer : books) {
        if (newer.Num.trimmed().isEmpty())
            continue; // a record without a number of its own is no newer edition
        for (const QString &number : replacedNumbers(newer.AltNum)) {
            for (const BookRecord *older : byNumber.value(comparableNumber(number))) {
                // A book never replaces itself. An older book already claimed is skipped, so the
                // first newer book in books' order wins. m_replacedBy therefore holds one link per
                // older book, while m_replaces lists every book a newer one took over. An
                // unparsable start date is stored as a null QDate.
                if (older->ID == newer.ID || m_replacedBy.contains(older->ID))
                    continue;
                m_replacedBy.insert(older->ID,
                                    {newer.ID, newer.Name, newer.Num,
                                     parseStandardDate(newer.StartDate).value_or(QDate())});
                m_replaces[newer.ID].append(
                    {older->ID, older->Name, older->Num,
                     parseStandardDate(older->StartDate).value_or(QDate())});
            }
        }
    }
}

std::optional<StandardLink> Replacements::replacedBy(qint32 id) const
{
    const auto found = m_replacedBy.constFind(id);
    if (found == m_replacedBy.constEnd())
        return std::nullopt;
    return *found;
}

QList<StandardLink> Replacements::replaces(qint32 id) const
{
    return m_replaces.value(id);
}

std::optional<StandardLink> Replacements::replacedOn(qint32 id, const QDate &today) const
{
    std::optional<StandardLink> newer = replacedBy(id);
    // replacedOn keeps a link only when startedBy(today) holds, and pendingReplacement keeps
    // exactly the others. For any id, at most one of the two returns a link.
    if (newer && !newer->startedBy(today))
        return std::nullopt;
    return newer;
}

std::optional<StandardLink> Replacements::pendingReplacement(qint32 id, const QDate &today) const
{
    std::optional<StandardLink> newer = replacedBy(id);
    if (newer && newer->startedBy(today))
        return std::nullopt;
    return newer;
}

std::optional<QDate> Replacements::startOf(qint32 id) const
{
    const auto found = m_starts.constFind(id);
    if (found == m_starts.constEnd())
        return std::nullopt;
    return *found;
}

Standing Replacements::standingOn(qint32 id, const QDate &today) const
{
    // Precedence: a replacement in force, then the standard's own future start date (both with the
    // flag false), then a pending replacement (flag true). A default Standing is returned when
    // none applies.
    if (const std::optional<StandardLink> newer = replacedOn(id, today))
        return {false, replacedByText(*newer)};
    if (const std::optional<QDate> start = startOf(id); start && *start > today)
        return {false, QStringLiteral("将于 %1 施行，尚未生效").arg(chineseDate(*start))};
    if (const std::optional<StandardLink> coming = pendingReplacement(id, today))
        return {true, pendingReplacementText(*coming)};
    return {};
}

QList<StandingNotice> standingNotices(const BookRecord &book, const Replacements &replacements,
                                      const QDate &today)
{
    QList<StandingNotice> notices;
    // Adds at most one notice about being replaced, in force or pending, with the newer standard's
    // id to open. Notices that open no standard carry 0.
    if (const std::optional<StandardLink> newer = replacements.replacedOn(book.ID, today))
        notices.append({QStringLiteral("本标准") + replacedByText(*newer), newer->ID});
    else if (const std::optional<StandardLink> coming =
                 replacements.pendingReplacement(book.ID, today))
        notices.append({QStringLiteral("本标准") + pendingReplacementText(*coming), coming->ID});
    QStringList older;
    const QList<StandardLink> replaced = replacements.replaces(book.ID);
    for (const StandardLink &link : replaced)
        older.append(link.Num);
    if (!older.isEmpty())
        notices.append({QStringLiteral("替代 ") + older.join(QStringLiteral("、")), 0, replaced});
    if (const std::optional<QDate> start = parseStandardDate(book.StartDate);
        start && *start > today)
        notices.append({QStringLiteral("本标准将于 %1 施行").arg(chineseDate(*start)), 0});
    return notices;
}

QString citationStanding(const BookRecord &book, const Replacements &replacements,
                         const QDate &today)
{
    // A pending replacement adds no note to a citation. Only a replacement in force, or a start
    // still ahead of today, does; otherwise the result is empty.
    if (const std::optional<StandardLink> newer = replacements.replacedOn(book.ID, today))
        return QStringLiteral("（已被 %1 替代）").arg(newer->Num.trimmed());
    if (const std::optional<QDate> start = parseStandardDate(book.StartDate);
        start && *start > today)
        return QStringLiteral("（%1起施行）").arg(chineseDate(*start));
    return QString();
}
