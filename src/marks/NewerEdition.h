// Where a bookmarked clause of a replaced edition stands in the edition
// that replaces it, from the two editions compared clause by clause:
// "新版第4.2.4条，未变", "新版第4.2.4条，已修改" or "新版已删除".
#pragma once

#include "pdf/ClauseNumber.h"
#include "pdf/EditionCompare.h"

#include <QString>
#include <optional>

struct NewerEditionPlace {
    // The clause in the newer edition; for a removed one, the clause that
    // now stands where it stood, if any, so that opening the newer edition
    // lands there.
    std::optional<ClauseNumber> clause;
    int page = 1; // from 1
    QString text; // "新版第4.2.4条，未变"
};

// Nothing when the comparison does not count the clause (a commentary, a
// table, a clause the older edition's index lacks).
std::optional<NewerEditionPlace> newerEditionPlace(const EditionComparison &comparison,
                                                   const ClauseNumber &olderClause);
