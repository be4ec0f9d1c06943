// The full-text search's test of a page: whether its text holds a word,
// with letters in either case and half-width and full-width forms alike
// ("C30" holds in "Ｃ３０" and "c30"), and a line break between two of the
// word's characters skipped ("抗震\n设防" holds 抗震设防: the typesetter
// broke the word at a line end). Nothing else is skipped.
//
// The search conditions call it in SQL as holds_word(text, word); the word
// is a bound parameter like every other value.
#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <optional>

struct sqlite3;

// Whether text holds word in that sense; for the tests and the tools.
bool textHoldsWord(const QString &text, const QString &word);

// The same on UTF-8 bytes, as the SQL function reads a page.
bool utf8HoldsWord(const char *text, size_t size, const QString &word);

// Where a word first stands in text, in the same sense: start and length
// in UTF-16 units (a skipped line break counts in the length).
struct WordHit {
    qsizetype start = 0;
    qsizetype length = 0;
};
std::optional<WordHit> findWord(const QString &text, const QString &word);

// What a result tree shows of a page: up to `around` characters on each
// side of the earliest hit of any of the words, line breaks around the hit
// as blanks, the hit as the text has it. Empty when none of them is there.
QString hitContext(const QString &text, const QStringList &words, qsizetype around = 20);

// Installs holds_word(text, word) on db.
void registerWordMatch(sqlite3 *db);
