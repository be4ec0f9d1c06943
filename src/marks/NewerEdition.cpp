/*
 * Finds the comparison entry whose older clause is the one asked for and turns its change into a
 * place in the newer edition. A same or changed clause gives its newer clause and page, and a
 * removed one gives the nearest earlier entry that has a newer clause.
 */
#include "marks/NewerEdition.h"

namespace
{

NewerEditionPlace placeOf(const ClauseItem &newer, const QString &change)
{
    // The item's page counts from 0 and the place's page counts from 1, so page 3 of the item
    // becomes page 4 here.
    return {newer.id, newer.page + 1,
            QStringLiteral("新版%1，%2").arg(citationName(newer.id), change)};
}

} // namespace

std::optional<NewerEditionPlace> newerEditionPlace(const EditionComparison &comparison,
                                                   const ClauseNumber &olderClause)
{
    const QList<ComparedClause> &clauses = comparison.clauses;
    for (qsizetype i = 0; i < clauses.size(); ++i) {
        const ComparedClause &clause = clauses.at(i);
        if (!clause.older || clause.older->id != olderClause)
            continue;
        switch (clause.change) {
        case ClauseChange::Same:
            return placeOf(*clause.newer, QStringLiteral("未变"));
        case ClauseChange::Changed:
            return placeOf(*clause.newer, QStringLiteral("已修改"));
        case ClauseChange::Added:
            // The switch is left here and the search goes on to later entries.
            break;
        case ClauseChange::Removed: {
            // A removed clause comes after the one that stood before it.
            NewerEditionPlace removed{std::nullopt, 1, QStringLiteral("新版已删除")};
            // Searches backwards from the entry before this one. With no earlier newer clause, the
            // place keeps page 1 and no clause.
            for (qsizetype j = i - 1; j >= 0; --j)
                if (const std::optional<ClauseItem> &before = clauses.at(j).newer) {
                    removed.clause = before->id;
                    removed.page = before->page + 1;
                    break;
                }
            return removed;
        }
        }
    }
    return std::nullopt;
}
