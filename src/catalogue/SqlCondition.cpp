/*
 * Builds LIKE conditions that find the user's text literally; the text is bound as a parameter.
 */
#include "catalogue/SqlCondition.h"

QString likeContainsPattern(const QString &text)
{
    QString pattern = QStringLiteral("%");
    // Each '%', '_' or '\' gets a preceding '\', which the escape clause makes literal: "50%_a"
    // becomes "%50\%\_a%".
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    pattern += QLatin1Char('%');
    return pattern;
}

SqlCondition likeContainsTerm(const QString &column, const QString &text)
{
    return {column + QStringLiteral(" like ?") + kLikeEscapeClause, {likeContainsPattern(text)}};
}

SqlCondition likeContainsCondition(const QString &column, const QString &text)
{
    SqlCondition term = likeContainsTerm(column, text);
    term.sql.prepend(QStringLiteral(" and "));
    return term;
}
