// A search condition: SQL text that a search statement appends after
// "where (1=1) ", with '?' placeholders for the user's words, and the words
// themselves, which the statement binds as parameters. User text never
// becomes SQL text.
#pragma once

#include <QString>
#include <QStringList>

struct SqlCondition {
    QString sql;        // empty, or terms that each begin with " and "
    QStringList values; // one per '?' in sql, in order

    bool isEmpty() const { return sql.isEmpty(); }
    bool operator==(const SqlCondition &other) const = default;
};

// The escape clause that goes with every pattern of likeContainsPattern.
inline const QString kLikeEscapeClause = QStringLiteral(" escape '\\'");

// The LIKE pattern that finds text anywhere in a value, literally: '%', '_'
// and the escape character '\' in the text are escaped.
QString likeContainsPattern(const QString &text);

// "<column> like ? escape '\'" with the pattern of text: a bare term, to
// be joined with others.
SqlCondition likeContainsTerm(const QString &column, const QString &text);
// The same term as a condition: " and <column> like ? escape '\'".
SqlCondition likeContainsCondition(const QString &column, const QString &text);
