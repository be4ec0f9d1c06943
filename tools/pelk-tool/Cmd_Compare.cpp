// pelk-tool compare DIR OLDNUMBER NEWNUMBER
// Compares two editions clause by clause as the reader's comparison tab
// does: one line a clause, STATUS<TAB>OLD<TAB>NEW (same, changed, added,
// removed; "-" for a missing side), in the new edition's order with the
// removed clauses where they stood, then the summary line.
#include "Commands.h"
#include "ToolStandard.h"

#include "pdf/EditionCompare.h"

namespace
{

QString statusName(ClauseChange change)
{
    switch (change) {
    case ClauseChange::Same:
        return QStringLiteral("same");
    case ClauseChange::Changed:
        return QStringLiteral("changed");
    case ClauseChange::Added:
        return QStringLiteral("added");
    case ClauseChange::Removed:
        return QStringLiteral("removed");
    }
    return QString();
}

QString side(const std::optional<ClauseItem> &item)
{
    return item ? item->id.number : QStringLiteral("-");
}

} // namespace

int cmdCompare(const ToolContext &context, const QStringList &args)
{
    if (args.size() != 3)
        throw ToolError(QStringLiteral("usage: compare DIR OLDNUMBER NEWNUMBER"));
    const LoadedStandard older = loadStandard(context, args.at(0), args.at(1));
    const LoadedStandard newer = loadStandard(context, args.at(0), args.at(2));
    const EditionComparison comparison = compareEditions(older.index, newer.index);
    for (const ComparedClause &clause : comparison.clauses)
        printLine(
            QStringList{statusName(clause.change), side(clause.older), side(clause.newer)}.join(
                QLatin1Char('\t')));
    printLine(comparison.summary());
    return 0;
}
