/*
 * Checks standard numbers cited in text against the catalogue's books. Numbers are parsed into
 * code, serial and year, and CitedStandards indexes the books by ID and by standard. A dated
 * citation resolves to the edition of that year, an undated one to the edition in force. Its
 * standing then follows from the replacement links and start dates. Every choice of newest edition
 * uses the same ordering: start date, then number year, then ID.
 */
#include "catalogue/CitedStandards.h"

#include <QRegularExpression>
#include <algorithm>

namespace
{

int fullYear(const QString &year)
{
    const int value = year.toInt();
    // Only two-digit years are widened; a four-digit year is its own value, and an empty year
    // reads as 0.
    if (year.size() != 2)
        return value;
    return value < 50 ? 2000 + value : 1900 + value; // "89" is 1989, "02" 2002
}

// When an edition takes effect, for ordering: its start date, else the
// first day of the year in its number; invalid when neither is known.
QDate orderDate(const BookRecord &edition)
{
    if (const std::optional<QDate> start = parseStandardDate(edition.StartDate))
        return *start;
    if (const std::optional<StandardNumber> number = parseStandardNumber(edition.Num);
        number && !number->year.isEmpty())
        return QDate(fullYear(number->year), 1, 1);
    return QDate();
}

// Whether the edition has taken effect: an unreadable or empty start date
// counts as started.
bool startedBy(const BookRecord &edition, const QDate &today)
{
    const std::optional<QDate> start = parseStandardDate(edition.StartDate);
    return !start || *start <= today;
}

bool newerThan(const BookRecord &a, const BookRecord &b)
{
    const QDate da = orderDate(a);
    const QDate db = orderDate(b);
    // A dated edition counts as newer than an undated one. Equal dates fall back to the larger ID,
    // so two editions tie only when they share an ID.
    if (da.isValid() != db.isValid())
        return da.isValid();
    if (da != db)
        return da > db;
    return a.ID > b.ID;
}

StandardLink linkTo(const BookRecord &book)
{
    return {book.ID, book.Name, book.Num, parseStandardDate(book.StartDate).value_or(QDate())};
}

} // namespace

QString StandardNumber::written() const
{
    QString text = code + QLatin1Char(' ') + serial;
    if (!year.isEmpty())
        text += yearSeparator + year;
    return text;
}

std::optional<StandardNumber> parseStandardNumber(const QString &text)
{
    // The text is matched after comparableNumber. Input it leaves as GB/T50001-2017 gives code
    // GB/T, serial 50001, separator - and year 2017. The code must end in a letter or slash, so
    // DB11/T5 splits before the 5, and a trailing parenthesised note is ignored.
    static const QRegularExpression form(QStringLiteral(
        "^([A-Z][A-Z0-9/]*?[A-Z/]|[A-Z])([0-9]+(?:\\.[0-9]+)*)(?:([-:])([0-9]{2}|[0-9]{4}))?"
        "(?:\\(.*\\))?$"));
    const QRegularExpressionMatch match = form.match(comparableNumber(text));
    if (!match.hasMatch())
        return std::nullopt;
    StandardNumber number;
    number.code = match.captured(1);
    number.serial = match.captured(2);
    number.year = match.captured(4);
    // Only a cited year brings a separator; without one, yearSeparator keeps its default.
    if (match.hasCaptured(3) && !match.captured(3).isEmpty())
        number.yearSeparator = match.captured(3).front();
    return number;
}

bool sameYear(const QString &a, const QString &b)
{
    // An empty year matches only an empty year. Other years compare after widening, so 89 and 1989
    // agree.
    if (a.isEmpty() || b.isEmpty())
        return a == b;
    return fullYear(a) == fullYear(b);
}

QString notHeldText(const QString &written)
{
    return QStringLiteral("本库未收录 ") + written;
}

CitedStandards::CitedStandards(const QList<BookRecord> &books)
    : m_books(books), m_replacements(books)
{
    // m_byID maps each ID to its row, and a later duplicate ID replaces the earlier one. Books
    // whose Num does not parse are reachable by ID only.
    for (qsizetype i = 0; i < m_books.size(); ++i) {
        m_byID.insert(m_books.at(i).ID, i);
        if (const std::optional<StandardNumber> number = parseStandardNumber(m_books.at(i).Num))
            m_byStandard[number->standard()].append(i);
    }
}

std::optional<BookRecord> CitedStandards::book(qint32 id) const
{
    const auto found = m_byID.constFind(id);
    return found == m_byID.constEnd() ? std::nullopt : std::optional(m_books.at(*found));
}

std::optional<BookRecord> CitedStandards::olderEdition(qint32 id) const
{
    std::optional<BookRecord> newest;
    // Of the editions this one replaces, the newest is kept; links to IDs not among the books are
    // skipped.
    for (const StandardLink &link : m_replacements.replaces(id))
        if (const std::optional<BookRecord> older = book(link.ID);
            older && (!newest || newerThan(*older, *newest)))
            newest = older;
    return newest;
}

std::optional<BookRecord> CitedStandards::newerEdition(qint32 id) const
{
    const std::optional<StandardLink> newer = m_replacements.replacedBy(id);
    return newer ? book(newer->ID) : std::nullopt;
}

std::optional<CitingTarget> CitedStandards::citingTarget(const QString &number,
                                                         const QDate &today) const
{
    const ResolvedCitation target = resolve(number, today);
    const std::optional<StandardNumber> edition =
        target.edition ? parseStandardNumber(target.edition->Num) : std::nullopt;
    if (!edition)
        return std::nullopt;
    // The dated edition found is looked up again without its year. A yearless citation means it
    // only when it is also the edition in force today.
    const std::optional<BookRecord> inForce =
        resolve(StandardNumber{edition->code, edition->serial, QString()}, today).edition;
    return CitingTarget{target.edition->ID, *edition, inForce && inForce->ID == target.edition->ID};
}

bool CitingTarget::isMeantBy(const QString &citedNumber) const
{
    const std::optional<StandardNumber> cited = parseStandardNumber(citedNumber);
    if (!cited || cited->standard() != number.standard())
        return false;
    return cited->year.isEmpty() ? meantWithoutYear : sameYear(cited->year, number.year);
}

QList<BookRecord> CitedStandards::editions(const StandardNumber &number) const
{
    QList<BookRecord> found;
    for (const qsizetype index : m_byStandard.value(number.standard()))
        found.append(m_books.at(index));
    return found;
}

ResolvedCitation CitedStandards::resolve(const QString &written, const QDate &today) const
{
    if (const std::optional<StandardNumber> number = parseStandardNumber(written))
        return resolve(*number, today);
    ResolvedCitation citation;
    citation.written = written.simplified();
    citation.standingText = QStringLiteral("本库未收录");
    return citation;
}

ResolvedCitation CitedStandards::resolve(const StandardNumber &number, const QDate &today) const
{
    ResolvedCitation citation;
    citation.written = number.written();
    const QList<BookRecord> all = editions(number);
    if (number.year.isEmpty()) {
        citation.edition = editionInForce(all, today);
    } else {
        // A dated citation takes the matching edition that comes last in catalogue order, compared
        // by widened year, and ignores start dates.
        for (const BookRecord &edition : all) {
            const std::optional<StandardNumber> held = parseStandardNumber(edition.Num);
            if (held && sameYear(held->year, number.year))
                citation.edition = edition;
        }
    }
    describeStanding(citation, today);
    return citation;
}

// The newest edition that has taken effect; when none has yet, the first
// that will.
std::optional<BookRecord> CitedStandards::editionInForce(const QList<BookRecord> &editions,
                                                         const QDate &today) const
{
    std::optional<BookRecord> inForce;
    std::optional<BookRecord> coming;
    for (const BookRecord &edition : editions) {
        if (startedBy(edition, today)) {
            if (!inForce || newerThan(edition, *inForce))
                inForce = edition;
        } else if (!coming || newerThan(*coming, edition)) {
            coming = edition;
        }
    }
    return inForce ? inForce : coming;
}

void CitedStandards::describeStanding(ResolvedCitation &citation, const QDate &today) const
{
    if (!citation.edition) {
        citation.standing = CitedStanding::NotHeld;
        citation.standingText = QStringLiteral("本库未收录");
        return;
    }
    const BookRecord &edition = *citation.edition;
    citation.start = parseStandardDate(edition.StartDate).value_or(QDate());
    // The replacement the catalogue names; else a newer edition of the same
    // standard, which replaces it as surely.
    std::optional<StandardLink> newer = m_replacements.replacedBy(edition.ID);
    if (!newer) {
        if (const std::optional<StandardNumber> number = parseStandardNumber(edition.Num)) {
            const std::optional<BookRecord> latest = editionInForce(editions(*number), today);
            if (latest && latest->ID != edition.ID && newerThan(*latest, edition))
                newer = linkTo(*latest);
        }
    }
    citation.newer = newer;
    // A replacement counts only once it has taken effect. Before that, the edition stays in force
    // and the text adds the pending replacement, or reads as not yet in force when the edition
    // itself has not started.
    if (newer && newer->startedBy(today)) {
        citation.standing = CitedStanding::Replaced;
        citation.standingText = replacedByText(*newer);
    } else if (!startedBy(edition, today)) {
        citation.standing = CitedStanding::NotYetInForce;
        citation.standingText = QStringLiteral("将于 %1 施行").arg(chineseDate(citation.start));
    } else {
        citation.standing = CitedStanding::InForce;
        citation.standingText = QStringLiteral("现行");
        if (newer)
            citation.standingText += QStringLiteral("，") + pendingReplacementText(*newer);
    }
}

FullTextSearch citingPagesSearch(const StandardNumber &number)
{
    // "GB/T" -> "GB", "T/CECS" -> "CECS", "DB11/T" -> "DB11": the part of
    // the code a text never breaks with a blank.
    QString code;
    // The longest slash-separated part wins, and the first one on a tie.
    for (const QString &part : number.code.split(QLatin1Char('/')))
        if (part.size() > code.size())
            code = part;
    const std::optional<FullTextSearch> search =
        buildFullTextSearch(code + QLatin1Char(' ') + number.serial, QString());
    // When no search can be built, the result is an empty FullTextSearch.
    return search.value_or(FullTextSearch{});
}
