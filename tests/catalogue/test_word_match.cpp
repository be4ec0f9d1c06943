// The full-text search's test of a page: ASCII in either case and width,
// line breaks inside a word skipped, nothing else; in C++ and as the SQL
// function the search conditions call.
#include "catalogue/SearchConditions.h"
#include "catalogue/WordMatch.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace
{

TEST(WordMatch, FindsWordsAcrossCaseWidthAndLineBreaks)
{
    const struct {
        const char *text;
        const char *word;
        bool found;
    } cases[] = {
        {"混凝土强度等级不应低于C30。", "C30", true},
        {"混凝土强度等级不应低于Ｃ３０。", "C30", true},
        {"混凝土强度等级不应低于c30。", "C30", true},
        {"混凝土强度等级不应低于C30。", "ｃ３０", true},
        {"纵向钢筋采用HRB400钢筋", "hrb400", true},
        {"纵向钢筋采用ＨＲＢ４００钢筋", "Hrb400", true},
        {"纵向钢筋采用HRB335钢筋", "HRB400", false},
        {"C3 0", "C30", false}, // a blank is no line break
        {"C3\n0", "C30", true},
        {"抗震\n设防烈度", "抗震设防", true},
        {"抗震\r\n设防烈度", "抗震设防", true},
        {"抗\n震\n设\n防", "抗震设防", true},
        {"抗震 设防", "抗震设防", false},
        {"抗震，设防", "抗震设防", false},
        {"\n抗震设防\n", "抗震设防", true},
        {"抗震设", "抗震设防", false},
        {"设防抗震", "抗震设防", false},
        {"混混凝土", "混凝土", true},
        {"混凝\n", "混凝土", false},
        {"100%的含水率", "100%", true},
        {"100％的含水率", "100%", true},
        {"a_b", "a%b", false},
        {"路径 c:\\dir 的条文", "C:\\DIR", true},
        {"梁", "梁", true},
        {"", "梁", false},
        {"𠀀字", "𠀀字", true}, // a character beyond the basic plane
    };
    for (const auto &c : cases)
        EXPECT_EQ(textHoldsWord(QString::fromUtf8(c.text), QString::fromUtf8(c.word)), c.found)
            << c.text << " / " << c.word;
}

TEST(WordMatch, ReadsMalformedBytesWithoutLosingItsPlace)
{
    const QByteArray broken = QByteArray("\xE6\xB7") + "C30" + QByteArray("\xFF") + "抗震";
    EXPECT_TRUE(utf8HoldsWord(broken.constData(), size_t(broken.size()), QStringLiteral("c30")));
    EXPECT_TRUE(utf8HoldsWord(broken.constData(), size_t(broken.size()), QStringLiteral("抗震")));
    const QByteArray cut = QByteArray("抗震").left(4);
    EXPECT_FALSE(utf8HoldsWord(cut.constData(), size_t(cut.size()), QStringLiteral("抗震")));
}

// The pages a full-text search's condition selects from a small table.
QList<int> pagesFound(const QString &allWords, const QString &anyWords)
{
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    registerWordMatch(db);
    const char *setup =
        "create table BookContent(BookID integer, Page integer, Content text);"
        "insert into BookContent values(1, 1, '混凝土强度等级不应低于Ｃ３０');"
        "insert into BookContent values(1, 2, '钢筋混凝土结构的混凝土强度等级不应低于c30');"
        "insert into BookContent values(1, 3, '抗震\n设防烈度为8度时');"
        "insert into BookContent values(1, 4, '纵向钢筋宜采用HRB400钢筋');"
        "insert into BookContent values(1, 5, null);";
    EXPECT_EQ(sqlite3_exec(db, setup, nullptr, nullptr, nullptr), SQLITE_OK);

    const std::optional<FullTextSearch> search = buildFullTextSearch(allWords, anyWords);
    EXPECT_TRUE(search);
    const QByteArray sql =
        (QStringLiteral("select a.Page from BookContent a where (1=1) ") + search->condition.sql)
            .toUtf8();
    sqlite3_stmt *statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    for (int i = 0; i < search->condition.values.size(); ++i)
        sqlite3_bind_text(statement, i + 1, search->condition.values.at(i).toUtf8().constData(), -1,
                          SQLITE_TRANSIENT);
    QList<int> pages;
    while (sqlite3_step(statement) == SQLITE_ROW)
        pages.append(sqlite3_column_int(statement, 0));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return pages;
}

TEST(WordMatch, TheSearchConditionsFindAsciiAndBrokenWords)
{
    EXPECT_EQ(pagesFound(QStringLiteral("C30"), {}), (QList<int>{1, 2}));
    EXPECT_EQ(pagesFound(QStringLiteral("混凝土 c30"), {}), (QList<int>{1, 2}));
    EXPECT_EQ(pagesFound(QStringLiteral("抗震设防"), {}), (QList<int>{3}));
    EXPECT_EQ(pagesFound({}, QStringLiteral("hrb400 抗震设防")), (QList<int>{3, 4}));
    EXPECT_EQ(pagesFound(QStringLiteral("' or 1=1 --"), {}), (QList<int>{}));
}

TEST(WordMatch, ContextIsTwentyCharactersAroundTheEarliestHit)
{
    const QString page = QStringLiteral("第一行文字说明混凝土强度等级的取值\n当采用Ｃ３０混凝土时，"
                                        "应符合本规范第4.1.3条的规定，且不应低于表4.1.3的数值。");
    const struct {
        QStringList words;
        QString context;
    } cases[] = {
        // 20 on the left, the hit as printed (full-width), 20 on the right;
        // the line break before it shown as a blank.
        {{"c30"},
         "一行文字说明混凝土强度等级的取值 当采用Ｃ３０混凝土时，应符合本规范第4.1.3条的规"},
        // The earliest of several words, at the page's start: less on the left.
        {{"规范", "第一行"}, "第一行文字说明混凝土强度等级的取值 当采用Ｃ３"},
        // At the page's end: less on the right.
        {{"数值"}, "1.3条的规定，且不应低于表4.1.3的数值。"},
        {{"钢筋"}, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hitContext(page, c.words), c.context) << c.words.join(' ').toStdString();

    // A word broken at a line end stays as the page has it.
    EXPECT_EQ(hitContext(QStringLiteral("抗震\n设防"), {QStringLiteral("抗震设防")}),
              QStringLiteral("抗震\n设防"));
    const std::optional<WordHit> hit = findWord(QStringLiteral("甲hrb\n400乙"), "HRB400");
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->start, 1);
    EXPECT_EQ(hit->length, 7);
}

} // namespace
