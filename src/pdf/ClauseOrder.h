// The numbered line starts of a standard that keep the numbering's order:
// the core of the clause index, kept apart so that its result can be
// checked against the plain quadratic search it replaces. No MuPDF, no
// widgets.
#pragma once

#include <QList>
#include <functional>

// Of the line starts (each a clause sort key and a weight, in the order of
// the text), the chain of strictly increasing keys whose weights, plus
// nextBonus for each step from an item to the very next one
// (isNextClause), sum the most; the earliest chain of that weight. The
// indices of the chain, in order. Time O(n log n) in the line starts.
// Nothing when cancelled() returns true (asked now and then).
QList<qsizetype> heaviestIncreasingRun(const QList<QList<int>> &keys, const QList<int> &weights,
                                       int nextBonus, const std::function<bool()> &cancelled = {});
