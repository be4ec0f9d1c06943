// Whether a standard is in force: which standards of the catalogue replace
// which (a standard's AltNum names the numbers it replaces), and when it
// takes effect (StartDate). Both fields are free text typed by whoever made
// the catalogue, so they are read leniently and never trusted to parse.
#pragma once

#include "catalogue/Records.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The numbers an AltNum names: separated by commas, 、, semicolons or
// blanks ("GB 50010-2002, GB 50011-2001"); a blank after a prefix ("GB",
// "GB/T") belongs to the number.
QStringList replacedNumbers(const QString &altNum);

// A standard number as compared: no blanks, ASCII forms of full-width
// characters, dashes as '-', letters in upper case ("GB / T５０００１" and
// "GB/T 50001" are one number).
QString comparableNumber(const QString &number);

// A date as catalogues write it: 2021-04-01, 2021.4.1, 2021/4/1,
// 2021年4月1日; nothing for anything else.
std::optional<QDate> parseStandardDate(const QString &text);

// The standard's date as the reader writes it: "2021年4月1日".
QString chineseDate(const QDate &date);

// One end of a replacement: the other standard's key, name, number and
// the day it takes effect (invalid when the catalogue gives none that
// reads: such a standard counts as in force already).
struct StandardLink {
    qint32 ID = 0;
    QString Name{};
    QString Num{};
    QDate Start{};

    // Whether the standard has taken effect by `today`.
    bool startedBy(const QDate &today) const { return !Start.isValid() || Start <= today; }

    bool operator==(const StandardLink &) const = default;
};

// "本标准已被《Name》Num 替代" without its first words: "已被《Name》Num 替代".
QString replacedByText(const StandardLink &newer);
// The same for a replacement still to come: "将于 2027年3月1日 被《Name》Num 替代".
QString pendingReplacementText(const StandardLink &newer);

// What the reader says above a standard's pages about its standing: that
// a newer standard of the catalogue replaces it (with that standard's key,
// for a button that opens it), which standards it replaces, when it takes
// effect if that is still to come.
struct StandingNotice {
    QString text;
    qint32 newerID = 0; // the standard that replaces this one; 0 for the other notices
    // The standards of the catalogue this one replaces ("替代 Num"), each a
    // link to open; empty for the other notices.
    QList<StandardLink> older{};
};
class Replacements;
QList<StandingNotice> standingNotices(const BookRecord &book, const Replacements &replacements,
                                      const QDate &today);

// What a citation of the standard adds about its standing, so that a quote
// never passes for one of a code in force: "（已被 JGJ 983-2021 替代）",
// "（2028年7月1日起施行）", or nothing for a standard in force.
QString citationStanding(const BookRecord &book, const Replacements &replacements,
                         const QDate &today);

// A standard's standing on a day, as every list of standards marks it: in
// force or not (replaced, or not yet in force), and why, for a tool tip.
// A standard in force whose replacement is still to come says when.
struct Standing {
    bool inForce = true;
    QString reason{}; // empty for a standard in force with nothing to come

    bool operator==(const Standing &) const = default;
};

// Who replaces whom among the standards of one catalogue.
class Replacements
{
public:
    Replacements() = default;
    // From every standard's ID, Name, Num, AltNum and StartDate.
    explicit Replacements(const QList<BookRecord> &books);

    // The standard that names this one as replaced, if the catalogue has
    // it, whether or not it has taken effect yet.
    std::optional<StandardLink> replacedBy(qint32 id) const;
    // The standards of the catalogue this one replaces.
    QList<StandardLink> replaces(qint32 id) const;
    bool isReplaced(qint32 id) const { return m_replacedBy.contains(id); }

    // A standard is replaced from the day its replacement takes effect;
    // until then it stays in force, its replacement pending.
    std::optional<StandardLink> replacedOn(qint32 id, const QDate &today) const;
    std::optional<StandardLink> pendingReplacement(qint32 id, const QDate &today) const;
    bool isReplacedOn(qint32 id, const QDate &today) const
    {
        return replacedOn(id, today).has_value();
    }
    // The day the standard takes effect, when the catalogue gives one that reads.
    std::optional<QDate> startOf(qint32 id) const;
    Standing standingOn(qint32 id, const QDate &today) const;

private:
    QHash<qint32, StandardLink> m_replacedBy;
    QHash<qint32, QList<StandardLink>> m_replaces;
    QHash<qint32, QDate> m_starts;
};
