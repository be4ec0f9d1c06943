// The faster LIKE gives what the engine's own LIKE gives, for every pattern
// and text, including escapes, case, malformed UTF-8 and NUL bytes.
#include "catalogue/FastLike.h"

#include <QByteArray>
#include <QList>
#include <gtest/gtest.h>
#include <random>
#include <sqlite3.h>

namespace
{

// The result of "text like pattern [escape e]" on a connection, as text
// ("1", "0", "NULL" or "error: ...").
std::string likeResult(sqlite3 *db, const QByteArray &text, const QByteArray &pattern,
                       const QByteArray *escape)
{
    const char *sql = escape ? "select ?1 like ?2 escape ?3" : "select ?1 like ?2";
    sqlite3_stmt *statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), SQLITE_OK);
    sqlite3_bind_text(statement, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 2, pattern.constData(), int(pattern.size()), SQLITE_TRANSIENT);
    if (escape)
        sqlite3_bind_text(statement, 3, escape->constData(), int(escape->size()), SQLITE_TRANSIENT);
    std::string result;
    if (sqlite3_step(statement) == SQLITE_ROW)
        result = sqlite3_column_type(statement, 0) == SQLITE_NULL
                     ? "NULL"
                     : std::to_string(sqlite3_column_int(statement, 0));
    else
        result = std::string("error: ") + sqlite3_errmsg(db);
    sqlite3_finalize(statement);
    return result;
}

class FastLikeAgainstEngine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(sqlite3_open(":memory:", &engine), SQLITE_OK);
        ASSERT_EQ(sqlite3_open(":memory:", &fast), SQLITE_OK);
        registerFastLike(fast);
    }
    void TearDown() override
    {
        sqlite3_close(engine);
        sqlite3_close(fast);
    }

    void expectSame(const QByteArray &text, const QByteArray &pattern, const QByteArray *escape)
    {
        EXPECT_EQ(likeResult(fast, text, pattern, escape),
                  likeResult(engine, text, pattern, escape))
            << "text " << text.toHex().toStdString() << " pattern " << pattern.toHex().toStdString()
            << " escape " << (escape ? escape->toHex().toStdString() : "none");
    }

    sqlite3 *engine = nullptr;
    sqlite3 *fast = nullptr;
};

TEST_F(FastLikeAgainstEngine, ChosenCases)
{
    const QByteArray backslash("\\");
    const QByteArray percent("%");
    const QByteArray underscore("_");
    const QByteArray twoChars("ab");
    const struct {
        QByteArray text;
        QByteArray pattern;
        const QByteArray *escape;
    } cases[] = {
        {"混凝土强度", "%混凝土%", &backslash},
        {"钢筋混凝", "%混凝土%", &backslash},
        {"含水率 100% 与", "%100\\%%", &backslash},
        {"含水率 1000 与", "%100\\%%", &backslash},
        {"a_b", "%a\\_b%", &backslash},
        {"axb", "%a\\_b%", &backslash},
        {"c:\\dir", "%c:\\\\dir%", &backslash},
        {"ABC", "%b%", nullptr}, // ASCII letters fold
        {"ABC", "%b%", &backslash},
        {"ÄB", "%ä%", nullptr}, // non-ASCII letters do not
        {"text", "%%%ex%%", nullptr},
        {"text", "%ex", nullptr},
        {"text", "te%", nullptr},
        {"text", "%e_t%", nullptr},
        {"混凝土", "%凝%", &percent}, // '%' as the escape
        {"混%凝", "%%%凝%", &percent},
        {"混_凝", "%_凝%", &underscore},
        {"混凝土", "%凝%", &twoChars},                      // not a single character
        {"混凝土", "%凝\\", &backslash},                    // escape at the end
        {QByteArray("混\0凝土", 10), "%凝土%", &backslash}, // after a NUL
        {QByteArray("凝土\0混", 10), "%凝土%", &backslash},
        {"\xe5\x87\x9d\xe5\x9c\x9f\x80", "%凝土%", nullptr}, // stray continuation byte after
        {"\xc3\xe5\x87\x9d", "%凝%", nullptr},               // stray lead byte before
        {"\xc0\x80", "%\xef\xbf\xbd%", nullptr},             // malformed text reads as U+FFFD
        {"\xef\xbf\xbf", "%\xef\xbf\xbe%", nullptr},
        {"\xe5\x87\x9d", "%\xe5\x87%", nullptr}, // malformed pattern
        {"", "%凝%", nullptr},
        {"凝", "%%", nullptr},
    };
    for (const auto &item : cases)
        expectSame(item.text, item.pattern, item.escape);
}

TEST_F(FastLikeAgainstEngine, NullAndNonTextArguments)
{
    for (const char *sql : {"select null like '%a%'", "select 'a' like null",
                            "select 123 like '%2%'", "select x'e5879d' like '%凝%'",
                            "select '凝' like '%凝%' escape null", "select 12.5 like '%.5%'"}) {
        const auto run = [sql](sqlite3 *db) {
            sqlite3_stmt *statement = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
            sqlite3_step(statement);
            const std::string result = sqlite3_column_type(statement, 0) == SQLITE_NULL
                                           ? "NULL"
                                           : std::to_string(sqlite3_column_int(statement, 0));
            sqlite3_finalize(statement);
            return result;
        };
        EXPECT_EQ(run(fast), run(engine)) << sql;
    }
}

TEST_F(FastLikeAgainstEngine, PatternLengthLimit)
{
    sqlite3_limit(fast, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 10);
    sqlite3_limit(engine, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 10);
    expectSame("混凝土混凝土", "%混凝土混凝%", nullptr);
    const QByteArray backslash("\\");
    expectSame("混凝土混凝土", "%a%", &backslash);
}

// Random texts and patterns over an alphabet chosen to hit the edges: ASCII
// letters in both cases, the wildcards, the escape, multibyte characters, a
// lone continuation byte, a lone lead byte and NUL. Long texts take the
// block-wise search, short ones its tail.
TEST_F(FastLikeAgainstEngine, RandomCases)
{
    const QList<QByteArray> alphabet = {
        "a", "A", "b", "1", "%", "_", "\\", "混", "凝", "土", "\x80", "\xe5", QByteArray(1, '\0'),
        " "};
    std::mt19937 random(7);
    const auto pickText = [&](int minLength, int maxLength) {
        QByteArray text;
        const int length = std::uniform_int_distribution<int>(minLength, maxLength)(random);
        for (int i = 0; i < length; ++i)
            text +=
                alphabet[std::uniform_int_distribution<int>(0, int(alphabet.size()) - 1)(random)];
        return text;
    };
    const QByteArray escapes[] = {"\\", "a", "%", "_"};
    const struct {
        int minLength;
        int maxLength;
        int cases;
    } sizes[] = {{0, 12, 20000}, {20, 120, 5000}};
    for (const auto &size : sizes) {
        for (int i = 0; i < size.cases; ++i) {
            const QByteArray text = pickText(size.minLength, size.maxLength);
            // Mostly '%literal%', the shape the fast path takes.
            QByteArray pattern = pickText(0, 3);
            if (i % 4 != 0)
                pattern = "%" + pattern + "%";
            const int escapeChoice = std::uniform_int_distribution<int>(0, 4)(random);
            expectSame(text, pattern, escapeChoice == 4 ? nullptr : &escapes[escapeChoice]);
            if (HasFailure())
                return;
        }
    }
}

// Hits and near misses at every position of long texts of Chinese
// characters, where the block-wise search does the work.
TEST_F(FastLikeAgainstEngine, LongTexts)
{
    const QByteArray backslash("\\");
    const QByteArray filler = QByteArray("混凝土结构设计规范钢筋").repeated(12);
    for (int at = 0; at <= filler.size(); at += 3) {
        QByteArray text = filler;
        text.insert(at, "裂缝宽度");
        expectSame(text, "%裂缝宽度%", &backslash);
        expectSame(text, "%裂缝宽度规%", &backslash);
        expectSame(text.left(text.size() - 1), "%裂缝宽度%", &backslash);
        QByteArray broken = text;
        broken.insert(at + 12, "\x80"); // a continuation byte after the hit
        expectSame(broken, "%裂缝宽度%", &backslash);
        if (HasFailure())
            return;
    }
}

} // namespace
