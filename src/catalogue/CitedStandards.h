// Which edition of the catalogue a cited standard number means, and its
// standing. A citation names a standard as its text writes it ("GB 50009",
// "GB 50009-2012", "CECS 28:2012", full-width or not): with a year, that
// edition; without one, the edition in force today, the newest whose start
// date has passed (one whose replacement has not started is still in
// force). No widgets: the information page, the page links and pelk-tool
// all ask here.
#pragma once

#include "catalogue/Records.h"
#include "catalogue/SearchConditions.h"
#include "catalogue/StandardStatus.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// A standard number split into its parts: the code ("GB", "GB/T",
// "DB11/T"), the serial ("50009", "28") and the year ("2012", "89"; empty
// when the number has none), all in ASCII upper case without blanks.
struct StandardNumber {
    QString code;
    QString serial;
    QString year;
    QChar yearSeparator = QLatin1Char('-'); // ':' for "CECS 28:2012"

    // "GB50009": which standard, whatever the edition.
    QString standard() const { return code + serial; }
    // "GB 50009-2012", as the reader writes a number.
    QString written() const;
    bool operator==(const StandardNumber &) const = default;
};

// Nothing when the text is no standard number (no code, no serial). A
// trailing note in brackets ("GB 50010-2010(2015年版)") is left out.
std::optional<StandardNumber> parseStandardNumber(const QString &text);

// Whether two years name the same one ("89" and "1989").
bool sameYear(const QString &a, const QString &b);

enum class CitedStanding {
    InForce,       // 现行 (perhaps with a replacement to come)
    Replaced,      // 已被《名称》X 替代
    NotYetInForce, // 将于 YYYY年M月D日 施行
    NotHeld,       // 本库未收录
};

struct ResolvedCitation {
    QString written; // the number as cited, normalised ("GB 50009-2012")
    std::optional<BookRecord>
        edition; // the edition it resolves to (ID, Name, Num, AltNum, StartDate)
    CitedStanding standing = CitedStanding::NotHeld;
    std::optional<StandardLink> newer; // what replaces it, done or to come
    QDate start;                       // when it takes effect, if it has a date
    // 现行, "已被《名称》X 替代", "将于 2027年3月1日 施行", "本库未收录"; an
    // edition in force whose replacement is still to come reads "现行，将于
    // 2027年3月1日 被《名称》X 替代".
    QString standingText;

    bool held() const { return edition.has_value(); }
};

// "本库未收录 GB 50009-2012": the tool tip of a number the catalogue lacks.
QString notHeldText(const QString &written);

// What a scan for the standards citing one edition looks for: a citation
// means it with its year, or without one while it is the edition in force.
struct CitingTarget {
    qint32 id = 0;
    StandardNumber number;
    bool meantWithoutYear = false;

    // Whether a cited number (as StandardCitation::number gives it) means it.
    bool isMeantBy(const QString &citedNumber) const;
};

class CitedStandards
{
public:
    CitedStandards() = default;
    // From every standard's ID, Name, Num, AltNum and StartDate
    // (BookProvider::standardNumbers).
    explicit CitedStandards(const QList<BookRecord> &books);

    ResolvedCitation resolve(const QString &written, const QDate &today) const;
    ResolvedCitation resolve(const StandardNumber &number, const QDate &today) const;

    // Every edition of the standard (same code and serial), in no order.
    QList<BookRecord> editions(const StandardNumber &number) const;
    // What cites the edition of that number (with its year, or the one in
    // force); nothing when the catalogue holds none.
    std::optional<CitingTarget> citingTarget(const QString &number, const QDate &today) const;
    // The edition before or after this one along the AltNum chain: the
    // newest of those it replaces, or the one that replaces it.
    std::optional<BookRecord> olderEdition(qint32 id) const;
    std::optional<BookRecord> newerEdition(qint32 id) const;
    std::optional<BookRecord> book(qint32 id) const;
    const Replacements &replacements() const { return m_replacements; }
    const QList<BookRecord> &books() const { return m_books; }

private:
    std::optional<BookRecord> editionInForce(const QList<BookRecord> &editions,
                                             const QDate &today) const;
    void describeStanding(ResolvedCitation &citation, const QDate &today) const;

    QList<BookRecord> m_books;
    QHash<QString, QList<qsizetype>> m_byStandard; // StandardNumber::standard() -> m_books index
    QHash<qint32, qsizetype> m_byID;
    Replacements m_replacements;
};

// The full-text search for the pages that may cite a standard: those that
// hold its code and its serial (line breaks and widths aside, as the search
// dialog's words). Whether they do is for the citations found in them.
FullTextSearch citingPagesSearch(const StandardNumber &number);
