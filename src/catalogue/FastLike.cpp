#include "catalogue/FastLike.h"

#include "platform/FaultInjection.h"
#include "storage/SqliteHandles.h"

#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <sqlite3.h>
#include <string>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace
{

// The engine's own LIKE, reached through a private in-memory connection.
class BuiltinLike
{
public:
    // Sets the function's result as the engine's LIKE would.
    void evaluate(sqlite3_context *context, int argc, sqlite3_value **argv)
    {
        sqlite3_stmt *statement = prepared(argc);
        if (!statement) {
            sqlite3_result_error(context, "LIKE is not available", -1);
            return;
        }
        // The caller's connection may limit the pattern length differently.
        sqlite3 *caller = sqlite3_context_db_handle(context);
        sqlite3_limit(m_db.get(), SQLITE_LIMIT_LIKE_PATTERN_LENGTH,
                      sqlite3_limit(caller, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1));
        for (int i = 0; i < argc; ++i)
            sqlite3_bind_value(statement, i + 1, argv[i]);
        if (sqlite3_step(statement) == SQLITE_ROW)
            sqlite3_result_value(context, sqlite3_column_value(statement, 0));
        else
            sqlite3_result_error(context, sqlite3_errmsg(m_db.get()), -1);
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }

private:
    sqlite3_stmt *prepared(int argc)
    {
        if (!m_db) {
            sqlite3 *db = nullptr;
            const int opened = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr);
            m_db.reset(db);
            if (opened != SQLITE_OK) {
                m_db.reset();
                return nullptr;
            }
        }
        Statement &statement = argc == 3 ? m_withEscape : m_withoutEscape;
        // The function's first argument is the pattern, the second the text.
        const char *sql = argc == 3 ? "select ?2 like ?1 escape ?3" : "select ?2 like ?1";
        if (!statement)
            statement = prepareStatement(m_db.get(), sql);
        return statement.get();
    }

    // Declared first, closed last: after the statements are finalized.
    Connection m_db;
    Statement m_withoutEscape;
    Statement m_withEscape;
};

// What a pattern was recognised as; kept with the statement while the
// pattern stays the same.
struct CompiledPattern {
    int escape = 0;    // the escape byte it was compiled with, 0 for none
    bool fast = false; // a '%literal%' pattern that a substring search answers
    std::string literal;
};

bool isAsciiLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// True when bytes is well-formed UTF-8 holding no ASCII letter, no NUL and
// none of U+FFFD to U+FFFF, which the engine also reads malformed text as.
bool isPlainLiteral(const std::string &bytes)
{
    size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            if (lead == 0 || isAsciiLetter(lead))
                return false;
            ++i;
            continue;
        }
        int length = 0;
        char32_t code = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (i + size_t(length) > bytes.size())
            return false;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + size_t(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ||
            (code >= 0xFFFD && code <= 0xFFFF))
            return false;
        i += size_t(length);
    }
    return true;
}

// Recognises '%' ... literal ... '%'. escape is 0 or an ASCII byte other
// than '%' and '_'.
CompiledPattern compile(const unsigned char *pattern, size_t size, int escape)
{
    CompiledPattern compiled;
    compiled.escape = escape;
    size_t i = 0;
    if (size == 0 || pattern[0] != '%')
        return compiled;
    while (i < size && pattern[i] == '%')
        ++i;
    std::string literal;
    while (i < size && pattern[i] != '%') {
        const unsigned char c = pattern[i];
        if (c == '_')
            return compiled;
        if (escape != 0 && c == escape) {
            if (i + 1 >= size)
                return compiled;
            literal.push_back(char(pattern[i + 1]));
            i += 2;
            continue;
        }
        literal.push_back(char(c));
        ++i;
    }
    if (i >= size) // no '%' after the literal
        return compiled;
    while (i < size && pattern[i] == '%')
        ++i;
    if (i != size || literal.empty() || !isPlainLiteral(literal))
        return compiled;
    compiled.fast = true;
    compiled.literal = std::move(literal);
    return compiled;
}

// Finding the literal's bytes: test many places at once on the needle's
// first and last bytes, then compare the bytes between; page text rarely
// passes that filter. Each returns the first place at or after start where
// the needle begins, or the first place it could not test.
// The first of the candidate places (bit i of candidates: start + i) where
// the whole needle stands; the filter has matched its first and last bytes.
[[maybe_unused]] std::optional<size_t> confirmCandidates(const char *haystack, const char *needle,
                                                         size_t length, size_t start,
                                                         unsigned candidates)
{
    for (; candidates != 0; candidates &= candidates - 1) {
        const size_t place = start + size_t(__builtin_ctz(candidates));
        if (std::memcmp(haystack + place + 1, needle + 1, length - 2) == 0)
            return place;
    }
    return std::nullopt;
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) size_t filterAvx2(const char *haystack, size_t places,
                                                  const char *needle, size_t length, size_t start,
                                                  bool *found)
{
    const __m256i first = _mm256_set1_epi8(needle[0]);
    const __m256i last = _mm256_set1_epi8(needle[length - 1]);
    for (; start + 32 <= places; start += 32) {
        const __m256i atFirst =
            _mm256_loadu_si256(reinterpret_cast<const __m256i *>(haystack + start));
        const __m256i atLast =
            _mm256_loadu_si256(reinterpret_cast<const __m256i *>(haystack + start + length - 1));
        const unsigned candidates = unsigned(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi8(atFirst, first), _mm256_cmpeq_epi8(atLast, last))));
        if (const auto place = confirmCandidates(haystack, needle, length, start, candidates)) {
            *found = true;
            return *place;
        }
    }
    return start;
}

bool hasAvx2()
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
#endif

size_t filterSse2(const char *haystack, size_t places, const char *needle, size_t length,
                  size_t start, bool *found)
{
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i last = _mm_set1_epi8(needle[length - 1]);
    for (; start + 16 <= places; start += 16) {
        const __m128i atFirst =
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(haystack + start));
        const __m128i atLast =
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(haystack + start + length - 1));
        const unsigned candidates = unsigned(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(atFirst, first), _mm_cmpeq_epi8(atLast, last))));
        if (const auto place = confirmCandidates(haystack, needle, length, start, candidates)) {
            *found = true;
            return *place;
        }
    }
#else
    (void)haystack, (void)places, (void)needle, (void)length, (void)found;
#endif
    return start;
}

} // namespace

const char *findBytes(const char *haystack, size_t size, const char *needle, size_t length)
{
    if (length > size)
        return nullptr;
    if (length == 1)
        return static_cast<const char *>(std::memchr(haystack, needle[0], size));
    const size_t places = size - length + 1;
    size_t start = 0;
    bool found = false;
#if defined(__x86_64__) || defined(__i386__)
    if (hasAvx2())
        start = filterAvx2(haystack, places, needle, length, start, &found);
#endif
    if (!found)
        start = filterSse2(haystack, places, needle, length, start, &found);
    if (found)
        return haystack + start;
    // The last few places, fewer than one block.
    for (; start < places; ++start)
        if (haystack[start] == needle[0] && std::memcmp(haystack + start, needle, length) == 0)
            return haystack + start;
    return nullptr;
}

namespace
{

// Whether text (size bytes) holds the literal as whole characters before its
// first NUL, reading the text the way the engine does.
bool containsLiteral(const char *text, size_t size, const std::string &literal)
{
    const char *end = text + size;
    const char *from = text;
    const bool endsMultibyte = static_cast<unsigned char>(literal.back()) >= 0x80;
    while (from < end) {
        const char *hit = findBytes(from, size_t(end - from), literal.data(), literal.size());
        if (!hit)
            return false;
        if (std::memchr(text, 0, size_t(hit - text)))
            return false; // the engine's text ends at the first NUL
        const char *after = hit + literal.size();
        // The engine reads every continuation byte after a multibyte lead as
        // part of that character, so a hit followed by one is no hit.
        if (!endsMultibyte || after == end || (static_cast<unsigned char>(*after) & 0xC0) != 0x80)
            return true;
        from = hit + 1;
    }
    return false;
}

// The escape byte for the fast path: 0 without an escape, -1 when the escape
// argument needs the engine's own handling.
int simpleEscape(int argc, sqlite3_value **argv)
{
    if (argc < 3)
        return 0;
    if (sqlite3_value_type(argv[2]) != SQLITE_TEXT || sqlite3_value_bytes(argv[2]) != 1)
        return -1;
    const unsigned char escape = sqlite3_value_text(argv[2])[0];
    if (escape == 0 || escape >= 0x80 || escape == '%' || escape == '_')
        return -1;
    return escape;
}

void destroyCompiled(void *compiled)
{
    delete static_cast<CompiledPattern *>(compiled);
}

void evaluateLike(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    auto *builtin = static_cast<std::shared_ptr<BuiltinLike> *>(sqlite3_user_data(context));
    const int escape = simpleEscape(argc, argv);
    if (escape < 0 || sqlite3_value_type(argv[0]) != SQLITE_TEXT ||
        sqlite3_value_type(argv[1]) != SQLITE_TEXT) {
        (*builtin)->evaluate(context, argc, argv);
        return;
    }
    const int patternSize = sqlite3_value_bytes(argv[0]);
    sqlite3 *db = sqlite3_context_db_handle(context);
    if (patternSize > sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) {
        sqlite3_result_error(context, "LIKE or GLOB pattern too complex", -1);
        return;
    }

    auto *cached = static_cast<CompiledPattern *>(sqlite3_get_auxdata(context, 0));
    std::unique_ptr<CompiledPattern> fresh;
    if (!cached || cached->escape != escape) {
        const unsigned char *pattern = sqlite3_value_text(argv[0]);
        if (!pattern)
            throw std::bad_alloc(); // the engine could not give the text
        // A NUL inside the pattern ends it for the engine: leave that to it.
        if (std::memchr(pattern, 0, size_t(patternSize)))
            fresh = std::make_unique<CompiledPattern>();
        else
            fresh =
                std::make_unique<CompiledPattern>(compile(pattern, size_t(patternSize), escape));
        cached = fresh.get();
    }

    if (cached->fast) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[1]));
        if (!text)
            throw std::bad_alloc();
        const int textSize = sqlite3_value_bytes(argv[1]);
        sqlite3_result_int(context, containsLiteral(text, size_t(textSize), cached->literal));
    } else {
        builtin->get()->evaluate(context, argc, argv);
    }
    // The engine may drop the data at once, so this comes last.
    if (fresh)
        sqlite3_set_auxdata(context, 0, fresh.release(), destroyCompiled);
}

// The function as the engine calls it: no exception may unwind through the
// engine's frames. An allocation failure is the engine's out-of-memory
// error, anything else an error of the statement.
void fastLike(sqlite3_context *context, int argc, sqlite3_value **argv) noexcept
{
    try {
        faultPoint(FaultPoint::Like);
        evaluateLike(context, argc, argv);
    } catch (const std::bad_alloc &) {
        sqlite3_result_error_nomem(context);
    } catch (const std::exception &error) {
        sqlite3_result_error(context, error.what(), -1);
    } catch (...) {
        sqlite3_result_error(context, "LIKE failed", -1);
    }
}

void releaseBuiltin(void *builtin)
{
    delete static_cast<std::shared_ptr<BuiltinLike> *>(builtin);
}

} // namespace

void registerFastLike(sqlite3 *db)
{
    const auto builtin = std::make_shared<BuiltinLike>();
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    for (int argc : {2, 3})
        sqlite3_create_function_v2(db, "like", argc, flags,
                                   new std::shared_ptr<BuiltinLike>(builtin), fastLike, nullptr,
                                   nullptr, releaseBuiltin);
}
