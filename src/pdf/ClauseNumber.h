// The numbers by which engineers name the parts of a standard: clauses
// ("4.1.3"), sections ("4.1"), chapters ("4"), appendices ("附录B") and
// their clauses ("B.0.1"), tables ("表4.1.3"), figures ("图4.1.3") and
// formulas ("式(5.2.1)", numbered at the right of their line). What
// a user types is read here, and a citation is written back in the form a
// drawing review uses ("第4.1.3条"). No MuPDF, no widgets.
#pragma once

#include <QList>
#include <QString>
#include <optional>

enum class ClauseKind { Chapter, Section, Clause, Appendix, Table, Figure, Formula };

struct ClauseNumber {
    ClauseKind kind = ClauseKind::Clause;
    // As printed without its label: "4.1.3", "B.0.1", "B" for 附录B,
    // "4.1.3-2" for the second table of a clause.
    QString number;

    friend bool operator==(const ClauseNumber &, const ClauseNumber &) = default;
};

// What the user typed into the box, or nothing when it names no item.
// Takes "4.1.3", "第4.1.3条", "4.1.3条", full-width digits and points,
// the ideographic full stop, "附录B", "B.0.1", "表4.1.3", "图4.1.3".
std::optional<ClauseNumber> parseClauseNumber(const QString &typed);

// The kind of a bare number by its depth: "4" a chapter, "4.1" a section,
// "4.1.3" (or "B.0.1") a clause; "B" alone is the appendix.
ClauseKind kindOfNumber(const QString &number);

// How a citation names the item: "第4.1.3条", "第4.1节", "第4章",
// "附录B", "表4.1.3", "图4.1.3", "式(5.2.1)".
QString citationName(const ClauseNumber &item);
// How a list names the item, with its kind and without 第…条: "4.1.3",
// "附录B", "表4.1.3", "图4.1.3", "式5.2.1".
QString itemLabel(const ClauseNumber &item);

// The order of numbers through a standard: chapters, then appendices (a
// letter counts after every digit), each part before its subparts.
QList<int> clauseSortKey(const QString &number);

// Whether `next` is the item that directly follows `previous` in a
// standard's numbering: 4.1.3 → 4.1.4, 4.1.3 → 4.2, 4 → 4.0.1, 17.5.3 → 附录A.
bool isNextClause(const QList<int> &previous, const QList<int> &next);
