// A faster LIKE for the full-text search, with the engine's exact meaning.
//
// The search conditions test every page's text with "Content like '%word%'".
// The engine's own LIKE walks the text one character at a time; this one
// recognises patterns of the form '%literal%' (any number of '%' on either
// side, the literal free of wildcards after escapes) and looks for the
// literal's bytes with a substring search. It stays exact: the literal must
// be valid UTF-8 without ASCII letters (which LIKE folds) and without the
// characters the engine reads invalid input as; a hit must lie before the
// text's first NUL and end on a character boundary. Every other pattern, and
// every argument that is not text, is answered by the engine's own LIKE on a
// private in-memory connection.
#pragma once

#include <cstddef>

struct sqlite3;

// The first place of needle (length bytes, at least one) in haystack, or
// null: a vectorised filter on the needle's first and last bytes.
const char *findBytes(const char *haystack, size_t size, const char *needle, size_t length);

// Installs the function as "like" with two and three arguments on db.
void registerFastLike(sqlite3 *db);
