// Which standards replace which, and when a standard takes effect, read
// from the free text of the catalogue's AltNum and StartDate.
#include "catalogue/StandardStatus.h"

#include <gtest/gtest.h>

namespace
{

// The cases expect replacedNumbers to split at ASCII and full-width commas, the enumeration comma,
// ASCII and full-width semicolons and blanks between whole numbers. A blank inside a number's
// prefix, as in "GB /T", stays. Full-width letters and digits come back as ASCII, and text of only
// separators gives an empty list.
TEST(StandardStatus, ReadsTheNumbersAnAltNumNames)
{
    const struct {
        const char *altNum;
        QStringList numbers;
    } cases[] = {
        {"GB 50010-2002", {"GB 50010-2002"}},
        {"GB 50010-2002,GB 50011-2001", {"GB 50010-2002", "GB 50011-2001"}},
        {"GB 50010-2002，GB 50011-2001", {"GB 50010-2002", "GB 50011-2001"}},
        {"GB 50010-2002、GBJ 10-89", {"GB 50010-2002", "GBJ 10-89"}},
        {"GB 50010-2002; GB 50011-2001；JGJ 3-2002",
         {"GB 50010-2002", "GB 50011-2001", "JGJ 3-2002"}},
        {"GB 50010-2002 GB 50011-2001", {"GB 50010-2002", "GB 50011-2001"}},
        {"GB50010-2002 GB50011-2001", {"GB50010-2002", "GB50011-2001"}},
        {"GB/T 50001-2010  DB99/T 1012-2016", {"GB/T 50001-2010", "DB99/T 1012-2016"}},
        {"GB /T 50001-2010", {"GB /T 50001-2010"}},
        {"GB/ T 50001-2010", {"GB/ T 50001-2010"}},
        {"ＧＢ ５００１０－２００２", {"GB 50010-2002"}},
        {"", {}},
        {" ，、 ", {}},
    };
    // All cases share this one EXPECT_EQ, so streaming c.altNum is what tells a failure report
    // which input went wrong.
    for (const auto &c : cases)
        EXPECT_EQ(replacedNumbers(QString::fromUtf8(c.altNum)), c.numbers) << c.altNum;
}

// Two numbers count as the same when their comparableNumber results are equal. The cases fold
// blanks, full-width forms, letter case and the long dash into one form, yet a different year, or
// "GB/T" against plain "GB", still differs.
TEST(StandardStatus, ComparesNumbersIgnoringBlanksWidthAndTheTSpacing)
{
    const struct {
        const char *a;
        const char *b;
        bool same;
    } cases[] = {
        {"GB 50010-2010", "GB50010-2010", true},
        {"GB/T 50001-2017", "GB / T 50001-2017", true},
        {"GB/T 50001-2017", "GB/T50001-2017", true},
        {"ＧＢ／Ｔ ５０００１－２０１７", "GB/T 50001-2017", true},
        {"gb 50010-2010", "GB 50010-2010", true},
        {"GB 50010—2010", "GB 50010-2010", true},
        {"GB 50010-2010", "GB 50010-2002", false},
        {"GB/T 50001-2017", "GB 50001-2017", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(comparableNumber(QString::fromUtf8(c.a)) ==
                      comparableNumber(QString::fromUtf8(c.b)),
                  c.same)
            << c.a << " / " << c.b;
}

// parseStandardDate takes year, month and day joined by one kind of separator (hyphen, dot, slash
// or the year, month and day signs), with or without leading zeros, inner blanks or full-width
// digits, and the final day sign may be left off. A missing part, an impossible day or month,
// mixed separators, day-first order, a trailing time or other text gives no date.
TEST(StandardStatus, ReadsTheCommonFormsOfADate)
{
    const struct {
        const char *text;
        QDate date;
    } cases[] = {
        {"2021-04-01", QDate(2021, 4, 1)},
        {"2021-4-1", QDate(2021, 4, 1)},
        {"2021.4.1", QDate(2021, 4, 1)},
        {"2021.04.01", QDate(2021, 4, 1)},
        {"2021/4/1", QDate(2021, 4, 1)},
        {"2021年4月1日", QDate(2021, 4, 1)},
        {"2021年04月01日", QDate(2021, 4, 1)},
        {"2021 年 4 月 1 日", QDate(2021, 4, 1)},
        {"２０２１年４月１日", QDate(2021, 4, 1)},
        {" 2021-04-01 ", QDate(2021, 4, 1)},
        {"2021年4月1", QDate(2021, 4, 1)},
        {"", QDate()},
        {"2021", QDate()},
        {"2021-04", QDate()},
        {"2021年4月", QDate()},
        {"2021-02-30", QDate()},
        {"2021-13-01", QDate()},
        {"2021-4/1", QDate()},
        {"2021-4-1日", QDate()},
        {"01/04/2021", QDate()},
        {"待定", QDate()},
        {"2021-04-01 00:00:00", QDate()},
    };
    // value_or(QDate()) turns an empty result into a null QDate, which is how the unreadable cases
    // above are written.
    for (const auto &c : cases)
        EXPECT_EQ(parseStandardDate(QString::fromUtf8(c.text)).value_or(QDate()), c.date) << c.text;
    // chineseDate writes the month and day without leading zeros, the form the notice texts below
    // expect.
    EXPECT_EQ(chineseDate(QDate(2028, 7, 1)), QStringLiteral("2028年7月1日"));
}

// Names each record 标准 followed by its id, which is why the links and notices below read 《标准1》;
// tests that need a StartDate set it afterwards.
BookRecord book(qint32 id, const char *num, const char *altNum)
{
    return {.ID = id,
            .Name = QStringLiteral("标准%1").arg(id),
            .Num = QString::fromUtf8(num),
            .AltNum = QString::fromUtf8(altNum)};
}

// A book replaces every catalogued book whose number, compared through comparableNumber, is among
// its AltNum numbers, so book 2's "GB50010-2002" matches book 1's "GB 50010-2002". A number with
// no book behind it (book 4), a book naming itself (book 5) and a book with an empty Num (book 6)
// yield no link.
TEST(StandardStatus, FindsWhoReplacesWhomInTheCatalogue)
{
    const Replacements replacements({
        book(1, "GB 50010-2010", "GB 50010-2002、GBJ 10-89"), book(2, "GB50010-2002", ""),
        book(3, "GBJ 10-89", ""),
        book(4, "GB/T 50001-2017", "GB/T 50001-2010"), // the old one is not in the catalogue
        book(5, "JGJ 3-2010", "JGJ 3-2010"),           // names itself
        book(6, "", "GB 50010-2010 GB 50010-2002"),    // no number of its own
    });
    EXPECT_EQ(replacements.replacedBy(2), (StandardLink{1, "标准1", "GB 50010-2010"}));
    EXPECT_EQ(replacements.replacedBy(3), (StandardLink{1, "标准1", "GB 50010-2010"}));
    // The older books come back with their Num as stored, so book 2 keeps "GB50010-2002" without
    // the blank.
    EXPECT_EQ(replacements.replaces(1),
              (QList<StandardLink>{{2, "标准2", "GB50010-2002"}, {3, "标准3", "GBJ 10-89"}}));
    EXPECT_TRUE(replacements.isReplaced(2));
    // Book 4 names only a number with no book, book 5 names itself and book 6 is named by no one,
    // so none of them is replaced.
    for (const qint32 id : {4, 5, 6})
        EXPECT_FALSE(replacements.isReplaced(id)) << id;
    EXPECT_TRUE(replacements.replaces(4).isEmpty());
    EXPECT_FALSE(replacements.replacedBy(1)); // book 6 names it, but has no number itself
}

TEST(StandardStatus, NoticesSayWhatReplacesAStandardAndWhenItTakesEffect)
{
    const QList<BookRecord> books = {book(1, "GB 50010-2010", "GB 50010-2002"),
                                     book(2, "GB 50010-2002", "")};
    const Replacements replacements(books);
    const QDate today(2026, 12, 13);
    // Joins each notice's text and newerID with '|' so text and link target are compared together;
    // today is fixed so the date cases cannot drift.
    const auto texts = [&](BookRecord record) {
        QStringList lines;
        for (const StandingNotice &notice : standingNotices(record, replacements, today))
            lines.append(notice.text + QStringLiteral("|%1").arg(notice.newerID));
        return lines;
    };
    // The replaced book gets one notice naming its replacement, with newerID 1 pointing at that
    // book.
    EXPECT_EQ(texts(books.at(1)), QStringList({"本标准已被《标准1》GB 50010-2010 替代|1"}));
    // The replacing book gets a line listing what it replaces, with newerID 0.
    EXPECT_EQ(texts(books.at(0)), QStringList({"替代 GB 50010-2002|0"}));

    BookRecord future = book(3, "GB 3-2026", "");
    // Every readable way of writing a date after today gives the same single notice, with the date
    // rewritten in chineseDate form.
    for (const char *date : {"2027-03-01", "2027.3.1", "2027/3/1", "2027年3月1日"}) {
        future.StartDate = QString::fromUtf8(date);
        EXPECT_EQ(texts(future), QStringList({"本标准将于 2027年3月1日 施行|0"})) << date;
    }
    // A start equal to today, a past one, an unreadable one or none gives no notice: a standard is
    // in force from its first day, and a date that cannot be read counts as started.
    for (const char *date : {"2026-12-13", "2020-01-01", "待定", ""}) {
        future.StartDate = QString::fromUtf8(date);
        EXPECT_TRUE(texts(future).isEmpty()) << date;
    }

    // A quote of the standard carries the same standing, briefly.
    future.StartDate = QStringLiteral("2027-03-01");
    EXPECT_EQ(citationStanding(books.at(1), replacements, today),
              QStringLiteral("（已被 GB 50010-2010 替代）"));
    EXPECT_EQ(citationStanding(future, replacements, today),
              QStringLiteral("（2027年3月1日起施行）"));
    EXPECT_EQ(citationStanding(books.at(0), replacements, today), QString());
}

// An edition is replaced from the day its replacement takes effect; until
// then it stays in force and only says when it will be replaced.
TEST(StandardStatus, AReplacementCountsFromTheDayItTakesEffect)
{
    const QDate today(2026, 12, 13);
    const struct {
        const char *newerStart;
        bool replaced;
        const char *notice;
        const char *citation;
    } cases[] = {
        {"2027-03-01", false, "本标准将于 2027年3月1日 被《标准1》GB 50010-2027 替代|1", ""},
        {"2027年3月1日", false, "本标准将于 2027年3月1日 被《标准1》GB 50010-2027 替代|1", ""},
        {"2026-12-14", false, "本标准将于 2026年12月14日 被《标准1》GB 50010-2027 替代|1", ""},
        {"2026-12-13", true, "本标准已被《标准1》GB 50010-2027 替代|1",
         "（已被 GB 50010-2027 替代）"},
        {"2010-01-01", true, "本标准已被《标准1》GB 50010-2027 替代|1",
         "（已被 GB 50010-2027 替代）"},
        {"待定", true, "本标准已被《标准1》GB 50010-2027 替代|1", "（已被 GB 50010-2027 替代）"},
        {"", true, "本标准已被《标准1》GB 50010-2027 替代|1", "（已被 GB 50010-2027 替代）"},
    };
    // Each case builds its own two-book catalogue, so one case's start date cannot carry into the
    // next.
    for (const auto &c : cases) {
        BookRecord newer = book(1, "GB 50010-2027", "GB 50010-2010");
        newer.StartDate = QString::fromUtf8(c.newerStart);
        const BookRecord older = book(2, "GB 50010-2010", "");
        const Replacements replacements({newer, older});
        // isReplacedOn compares the newer book's start with today. 2026-12-14 is one day ahead, so
        // the old edition still stands; 2026-12-13 equals today, so it is replaced; an unreadable
        // or empty start counts as already in effect.
        EXPECT_EQ(replacements.isReplacedOn(2, today), c.replaced) << c.newerStart;
        // In every case a pending replacement exists exactly when isReplacedOn is false.
        EXPECT_EQ(replacements.pendingReplacement(2, today).has_value(), !c.replaced)
            << c.newerStart;
        EXPECT_TRUE(replacements.replacedBy(2)) << c.newerStart; // named either way
        QStringList notices;
        for (const StandingNotice &notice : standingNotices(older, replacements, today))
            notices.append(notice.text + QStringLiteral("|%1").arg(notice.newerID));
        EXPECT_EQ(notices, QStringList({QString::fromUtf8(c.notice)})) << c.newerStart;
        // While the replacement is pending, the citation stays empty; only once it takes effect
        // does it carry the bracketed replaced form.
        EXPECT_EQ(citationStanding(older, replacements, today), QString::fromUtf8(c.citation))
            << c.newerStart;
    }
}

// What the lists of standards mark: out of force when replaced or not yet
// started, in force with a replacement to come; each says why.
TEST(StandardStatus, AStandardsStandingSaysWhyItIsOutOfForce)
{
    const QDate today(2026, 12, 13);
    const auto dated = [](qint32 id, const char *num, const char *altNum, const char *start) {
        BookRecord record = book(id, num, altNum);
        record.StartDate = QString::fromUtf8(start);
        return record;
    };
    // Books 1 and 2, and books 4 and 5, are replacement pairs; books 3, 6 and 7 stand alone with a
    // future, an unreadable and today's start date.
    const Replacements replacements({
        dated(1, "GB 1-2021", "GB 1-2010", "2021-10-01"),
        dated(2, "GB 1-2010", "", "2010-07-01"),
        dated(3, "DB 3-2026", "", "2028年7月1日"),
        dated(4, "GB 4-2027", "GB 4-2015", "2027.3.1"),
        dated(5, "GB 4-2015", "", "2015-01-01"),
        dated(6, "GB 6-2020", "", "待定"),
        dated(7, "GB 7-2026", "", "2026-12-13"),
    });
    const struct {
        qint32 id;
        bool inForce;
        const char *reason;
    } cases[] = {
        {1, true, ""},
        {2, false, "已被《标准1》GB 1-2021 替代"},
        {3, false, "将于 2028年7月1日 施行，尚未生效"},
        {4, false, "将于 2027年3月1日 施行，尚未生效"},
        {5, true, "将于 2027年3月1日 被《标准4》GB 4-2027 替代"},
        {6, true, ""}, // a date that does not read counts as started
        {7, true, ""}, // in force from its first day
        {99, true, ""},
    };
    // Book 2 is out of force because book 1 started in 2021. Book 4 starts after today, so it is
    // out of force as not yet started, and book 5, which it replaces, stays in force with a reason
    // naming the coming replacement. Id 99 has no book and counts as in force with no reason.
    for (const auto &c : cases)
        EXPECT_EQ(replacements.standingOn(c.id, today),
                  (Standing{c.inForce, QString::fromUtf8(c.reason)}))
            << c.id;
}

} // namespace
