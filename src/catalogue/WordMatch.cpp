/*
 * Matches a word in page text leniently: full-width ASCII forms and the ideographic space compare
 * as ASCII, ASCII letters ignore case, and line breaks between the word's characters are skipped.
 * A Needle prepares a word once and searches UTF-8 bytes, with findBytes for the first character
 * when the word has no ASCII and by decoding every character otherwise. registerWordMatch offers
 * this to SQLite as holds_word(text, word), keeping the Needle as auxiliary data from row to row.
 * findWord and hitContext make the same comparison on QString UTF-16 units, to find the hit and
 * cut an excerpt around it.
 */
#include "catalogue/WordMatch.h"

#include "catalogue/FastLike.h"
#include "platform/FaultInjection.h"

#include <QList>

#include <algorithm>
#include <exception>
#include <memory>
#include <new>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace
{

// A character as the search compares it: full-width ASCII forms and the
// ideographic space as their ASCII forms, ASCII letters in lower case.
char32_t folded(char32_t c)
{
    // U+FF21, a full-width A, less 0xFEE0 is 0x41, 'A', which the next step lowers to 'a'; the
    // range maps onto 0x21 to 0x7E.
    if (c >= 0xFF01 && c <= 0xFF5E)
        c -= 0xFEE0;
    else if (c == 0x3000)
        c = ' ';
    if (c >= 'A' && c <= 'Z')
        c += 'a' - 'A';
    return c;
}

// The character at text[at] and its length in bytes; a malformed byte reads
// as U+FFFD, one byte long, so the walk always moves on.
char32_t decode(const unsigned char *text, size_t size, size_t at, size_t *length)
{
    const unsigned char lead = text[at];
    *length = 1;
    if (lead < 0x80)
        return lead;
    size_t expected = 0;
    char32_t code = 0;
    // Lead bytes 0xC0 and 0xC1 and those above 0xF4 never start a sequence, so they read as
    // U+FFFD.
    if (lead >= 0xC2 && lead <= 0xDF) {
        expected = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        expected = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        expected = 4;
        code = lead & 0x07;
    } else {
        return 0xFFFD;
    }
    // A sequence cut off by the end of the text reads as U+FFFD.
    if (at + expected > size)
        return 0xFFFD;
    for (size_t k = 1; k < expected; ++k) {
        if ((text[at + k] & 0xC0) != 0x80)
            return 0xFFFD;
        // For E4 B8 AD the code grows from 0x4 to 0x138 and then to 0x4E2D.
        code = (code << 6) | (text[at + k] & 0x3F);
    }
    *length = expected;
    return code;
}

bool isLineBreak(unsigned char c)
{
    return c == '\n' || c == '\r';
}

// A word prepared once for many pages.
class Needle
{
public:
    explicit Needle(const QString &word)
    {
        for (const char32_t c : word.toUcs4()) {
            const char32_t f = folded(c);
            m_chars.push_back(f);
            // Any character that folds below 0x80 sends the search down the walking path.
            m_hasAscii = m_hasAscii || f < 0x80;
        }
        if (!m_chars.empty())
            m_first = QString::fromUcs4(&m_chars.front(), 1).toStdString();
    }

    bool foundIn(const char *text, size_t size) const
    {
        // An empty word is found in any text, the empty one too.
        if (m_chars.empty())
            return true;
        const auto *bytes = reinterpret_cast<const unsigned char *>(text);
        // A character outside ASCII folds only to itself, so its bytes must stand in the text as
        // they are; an ASCII character may stand in either case or width, which byte search cannot
        // see.
        return m_hasAscii ? foundByWalking(bytes, size) : foundByFirstCharacter(text, size);
    }

private:
    // Whether the word stands at `at`, line breaks between its characters
    // skipped.
    bool standsAt(const unsigned char *text, size_t size, size_t at) const
    {
        for (size_t k = 0; k < m_chars.size(); ++k) {
            // Line breaks are skipped only before the second character and later, so a match never
            // starts on one.
            if (k > 0)
                while (at < size && isLineBreak(text[at]))
                    ++at;
            if (at >= size)
                return false;
            size_t length = 0;
            if (folded(decode(text, size, at, &length)) != m_chars[k])
                return false;
            at += length;
        }
        return true;
    }

    // A word without ASCII characters matches only its own bytes, character
    // by character: the vectorised search finds its first character.
    bool foundByFirstCharacter(const char *text, size_t size) const
    {
        const auto *bytes = reinterpret_cast<const unsigned char *>(text);
        for (size_t from = 0; from < size;) {
            // m_first is a whole UTF-8 sequence, so in valid text a hit starts on a character
            // boundary.
            const char *hit = findBytes(text + from, size - from, m_first.data(), m_first.size());
            if (!hit)
                return false;
            const size_t at = size_t(hit - text);
            if (standsAt(bytes, size, at))
                return true;
            // Moving one byte past the hit is enough: a lead byte never matches a continuation
            // byte.
            from = at + 1;
        }
        return false;
    }

    // With ASCII characters, each may stand in either case and width.
    bool foundByWalking(const unsigned char *text, size_t size) const
    {
        for (size_t at = 0; at < size;) {
            size_t length = 0;
            if (folded(decode(text, size, at, &length)) == m_chars.front() &&
                standsAt(text, size, at))
                return true;
            // decode always gives a length of at least one, so the walk ends.
            at += length;
        }
        return false;
    }

    std::vector<char32_t> m_chars;
    std::string m_first; // UTF-8
    bool m_hasAscii = false;
};

void destroyNeedle(void *needle)
{
    delete static_cast<Needle *>(needle);
}

void evaluate(sqlite3_context *context, sqlite3_value **argv)
{
    // A NULL text or word gives NULL.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // Slot 1 belongs to the word argument; SQLite keeps the data only while the word stays the
    // same from row to row.
    auto *needle = static_cast<Needle *>(sqlite3_get_auxdata(context, 1));
    std::unique_ptr<Needle> fresh;
    if (!needle) {
        const auto *word = reinterpret_cast<const char *>(sqlite3_value_text(argv[1]));
        // A null pointer for a non-NULL value means SQLite ran out of memory, reported as such.
        if (!word)
            throw std::bad_alloc();
        fresh = std::make_unique<Needle>(
            QString::fromUtf8(word, qsizetype(sqlite3_value_bytes(argv[1]))));
        needle = fresh.get();
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    if (!text)
        throw std::bad_alloc();
    sqlite3_result_int(context, needle->foundIn(text, size_t(sqlite3_value_bytes(argv[0]))));
    // The engine may drop the data at once, so this comes last.
    if (fresh)
        sqlite3_set_auxdata(context, 1, fresh.release(), destroyNeedle);
}

// No exception may unwind through the engine's frames.
void holdsWord(sqlite3_context *context, int, sqlite3_value **argv) noexcept
{
    try {
        // The tests' fault point of the page test (FastLike's too).
        faultPoint(FaultPoint::Like);
        evaluate(context, argv);
    } catch (const std::bad_alloc &) {
        // The allocation failures become SQLite's out-of-memory error; other exceptions report
        // their message.
        sqlite3_result_error_nomem(context);
    } catch (const std::exception &error) {
        sqlite3_result_error(context, error.what(), -1);
    } catch (...) {
        sqlite3_result_error(context, "holds_word failed", -1);
    }
}

} // namespace

bool utf8HoldsWord(const char *text, size_t size, const QString &word)
{
    // A Needle is prepared for each call, for single checks outside SQL.
    return Needle(word).foundIn(text, size);
}

namespace
{

char16_t foldedUnit(QChar c)
{
    // A surrogate half passes unchanged, since folding alters only values below 0x10000.
    return char16_t(folded(c.unicode()));
}

bool standsAt(const QString &text, qsizetype at, const QString &word, qsizetype *end)
{
    // Each word unit is compared with one text unit, CR and LF skipped before every unit but the
    // first; *end is one past the last matched unit.
    for (qsizetype k = 0; k < word.size(); ++k) {
        if (k > 0)
            while (at < text.size() &&
                   (text.at(at) == QLatin1Char('\n') || text.at(at) == QLatin1Char('\r')))
                ++at;
        if (at >= text.size() || foldedUnit(text.at(at)) != foldedUnit(word.at(k)))
            return false;
        ++at;
    }
    *end = at;
    return true;
}

QString asBlanks(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

std::optional<WordHit> findWord(const QString &text, const QString &word)
{
    // An empty word finds nothing here, although the byte matcher finds it everywhere.
    if (word.isEmpty())
        return std::nullopt;
    // The first start that matches wins, so the hit is the leftmost.
    for (qsizetype at = 0; at < text.size(); ++at) {
        qsizetype end = 0;
        if (standsAt(text, at, word, &end))
            return WordHit{at, end - at};
    }
    return std::nullopt;
}

QString hitContext(const QString &text, const QStringList &words, qsizetype around)
{
    std::optional<WordHit> first;
    for (const QString &word : words) {
        const std::optional<WordHit> hit = findWord(text, word);
        // The earliest hit of all the words wins; on a tie the word earlier in the list stays.
        if (hit && (!first || hit->start < first->start))
            first = hit;
    }
    if (!first)
        return QString();
    // With a hit at 10 of length 2 and around 4: units 6 to 9 with breaks as blanks, the hit as it
    // stands, then units 12 to 15 with breaks as blanks.
    const qsizetype from = std::max<qsizetype>(0, first->start - around);
    const qsizetype end = first->start + first->length;
    return asBlanks(text.mid(from, first->start - from)) + text.mid(first->start, first->length) +
           asBlanks(text.mid(end, around));
}

bool textHoldsWord(const QString &text, const QString &word)
{
    // The text goes through the same UTF-8 matcher as holds_word, so both give the same answer.
    const QByteArray bytes = text.toUtf8();
    return utf8HoldsWord(bytes.constData(), size_t(bytes.size()), word);
}

void registerWordMatch(sqlite3 *db)
{
    // The function is marked deterministic and innocuous and gets no user data pointer; the result
    // code of the registration is not checked.
    sqlite3_create_function_v2(db, "holds_word", 2,
                               SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                               holdsWord, nullptr, nullptr, nullptr);
}
