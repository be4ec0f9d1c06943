/*
 * Names, orders and encodes bookmarks. The clause name and the standard name are joined into a
 * citation, and bookmarkLess gives the order used for listing. A fixed table maps clause kinds to
 * the words stored in the marks file, in both directions.
 */
#include "marks/Bookmark.h"

#include <array>
#include <utility>

QString bookmarkClauseName(const Bookmark &mark)
{
    QString name = citationName(mark.clause);
    // The commentary explains a clause; it has no force of its own, so its
    // citation never passes for the clause's.
    if (mark.commentary)
        name += QStringLiteral("条文说明");
    return name;
}

QString bookmarkStandardName(const Bookmark &mark)
{
    return QStringLiteral("《%1》%2").arg(mark.standardName, mark.standardNumber.trimmed());
}

QString bookmarkCitation(const Bookmark &mark)
{
    return bookmarkStandardName(mark) + QLatin1Char(' ') + bookmarkClauseName(mark);
}

bool bookmarkLess(const Bookmark &a, const Bookmark &b)
{
    // Numbers compare as raw strings, untrimmed, unlike the trimmed form used in names.
    if (a.standardNumber != b.standardNumber)
        return a.standardNumber < b.standardNumber;
    if (a.commentary != b.commentary)
        return !a.commentary;
    // The keys are QList<int>, compared lexicographically; the clause kind decides only when they
    // are equal.
    const QList<int> keyA = clauseSortKey(a.clause.number);
    const QList<int> keyB = clauseSortKey(b.clause.number);
    if (keyA != keyB)
        return keyA < keyB;
    return int(a.clause.kind) < int(b.clause.kind);
}

namespace
{

const std::array<std::pair<ClauseKind, const char *>, 6> kKindNames{{
    {ClauseKind::Chapter, "chapter"},
    {ClauseKind::Section, "section"},
    {ClauseKind::Clause, "clause"},
    {ClauseKind::Appendix, "appendix"},
    {ClauseKind::Table, "table"},
    {ClauseKind::Figure, "figure"},
}};

} // namespace

QString clauseKindName(ClauseKind kind)
{
    for (const auto &[known, name] : kKindNames)
        if (known == kind)
            return QLatin1String(name);
    // A kind missing from the table is written as "clause". clauseKindFromName returns nothing for
    // an unknown word and leaves the fallback to its caller.
    return QStringLiteral("clause");
}

std::optional<ClauseKind> clauseKindFromName(const QString &name)
{
    for (const auto &[kind, known] : kKindNames)
        if (name == QLatin1String(known))
            return kind;
    return std::nullopt;
}
