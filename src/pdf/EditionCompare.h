// Two editions of a standard compared clause by clause, as the printed
// "新旧对照" booklets do: which clauses were added, removed, changed or
// left as they were. Clauses are matched by their text first (the same
// text, then a text mostly the same), then by their number; so a clause
// inserted into a section, which renumbers the rest of it, leaves those
// clauses unchanged with both numbers, and a clause both reworded and
// renumbered is changed with both numbers.
//
// Counts clauses only: x.y.z and the appendices' clauses (B.0.1), of the
// main text, not of the commentary. No MuPDF, no widgets: it runs on the
// clause indexes of both editions, off the GUI thread.
#pragma once

#include "pdf/ClauseIndex.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

enum class ClauseChange { Same, Changed, Added, Removed };

struct ComparedClause {
    ClauseChange change = ClauseChange::Same;
    std::optional<ClauseItem> older; // none for an added clause
    std::optional<ClauseItem> newer; // none for a removed clause

    QString olderNumber() const { return older ? older->id.number : QString(); }
    QString newerNumber() const { return newer ? newer->id.number : QString(); }
    bool renumbered() const { return older && newer && older->id != newer->id; }
};

struct EditionComparison {
    // In the new edition's order, each removed clause after the clause that
    // stood before it in the old one.
    QList<ComparedClause> clauses;
    int added = 0;
    int removed = 0;
    int changed = 0;
    int same = 0; // renumbered ones too

    // "新增 A 条，删除 R 条，修改 C 条，未变 S 条"
    QString summary() const;
};

// Empty when cancelled() (asked now and then) returns true.
EditionComparison compareEditions(const ClauseIndex &older, const ClauseIndex &newer,
                                  const std::function<bool()> &cancelled = {});

// `text` without the blanks and line breaks printing puts in (two editions
// wrap their lines differently), keeping one space between Latin words.
QString compactedText(const QString &text);

// A clause's words as compared: its text after the label, compacted.
QString comparedText(const ClauseIndex &index, const ClauseItem &item);

// The character-level differences between two texts, in order: runs kept,
// deleted (only in the older) and inserted (only in the newer). Very long
// texts that differ throughout come as one deletion and one insertion.
struct TextDifference {
    enum Kind { Kept, Deleted, Inserted };
    Kind kind = Kept;
    QString text;
    bool operator==(const TextDifference &) const = default;
};
QList<TextDifference> characterDifferences(const QString &older, const QString &newer);
