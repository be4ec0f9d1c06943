// Which edition a cited number means, and what the reader says of it.
#include "catalogue/CitedStandards.h"

#include <gtest/gtest.h>

namespace
{

TEST(CitedStandards, SplitsNumbersAsCataloguesAndTextsWriteThem)
{
    const struct {
        const char *text;
        const char *code, *serial, *year, *written;
    } cases[] = {
        {"GB 50009", "GB", "50009", "", "GB 50009"},
        {"GB 50009-2012", "GB", "50009", "2012", "GB 50009-2012"},
        {"GB/T 50001-2017", "GB/T", "50001", "2017", "GB/T 50001-2017"},
        {"JGJ 3-2010", "JGJ", "3", "2010", "JGJ 3-2010"},
        {"CECS 28:2012", "CECS", "28", "2012", "CECS 28:2012"},
        {"DB11/T 1234", "DB11/T", "1234", "", "DB11/T 1234"},
        {"ＧＢ／Ｔ　５０００１—２０１７", "GB/T", "50001", "2017", "GB/T 50001-2017"},
        {"GBJ 10-89", "GBJ", "10", "89", "GBJ 10-89"},
        {"gb50010-2010(2015年版)", "GB", "50010", "2010", "GB 50010-2010"},
    };
    for (const auto &c : cases) {
        const std::optional<StandardNumber> number = parseStandardNumber(QString::fromUtf8(c.text));
        ASSERT_TRUE(number) << c.text;
        EXPECT_EQ(number->code, QString::fromUtf8(c.code)) << c.text;
        EXPECT_EQ(number->serial, QString::fromUtf8(c.serial)) << c.text;
        EXPECT_EQ(number->year, QString::fromUtf8(c.year)) << c.text;
        EXPECT_EQ(number->written(), QString::fromUtf8(c.written)) << c.text;
    }
    for (const char *text : {"", "50009", "GB", "第4.1.3条", "GB 50009-"})
        EXPECT_FALSE(parseStandardNumber(QString::fromUtf8(text))) << text;
    EXPECT_TRUE(sameYear("89", "1989"));
    EXPECT_FALSE(sameYear("2012", "2001"));
}

BookRecord edition(qint32 id, const char *num, const char *start, const char *altNum = "")
{
    return {.ID = id,
            .Name = QStringLiteral("规范%1").arg(id),
            .Num = QString::fromUtf8(num),
            .AltNum = QString::fromUtf8(altNum),
            .StartDate = QString::fromUtf8(start)};
}

// Three editions of a load code (the newest starts next year, naming the
// one in force), two of a concrete code (the newer named by nobody), one
// standard not yet in force, one whose start date cannot be read.
TEST(CitedStandards, ResolvesWithAndWithoutYearAndGivesTheStanding)
{
    const CitedStandards catalogue({
        edition(1, "GB 50009-2001", "2002-03-01"),
        edition(2, "GB 50009-2012", "2012-10-01", "GB 50009-2001"),
        edition(3, "GB 50009-2027", "2027-07-01", "GB 50009-2012"),
        edition(4, "GB 50010-2002", "2002-04-01"),
        edition(5, "GB 50010-2010", "2011-07-01"),
        edition(6, "JGJ/T 77-2027", "2027年5月1日"),
        edition(7, "CECS 28:2012", "待定"),
    });
    const QDate today(2026, 12, 13);
    const struct {
        const char *cited;
        qint32 edition; // 0: not held
        CitedStanding standing;
        const char *text;
    } cases[] = {
        // With a year, that edition, whatever its standing.
        {"GB 50009-2001", 1, CitedStanding::Replaced, "已被《规范2》GB 50009-2012 替代"},
        {"GB 50009-2012", 2, CitedStanding::InForce,
         "现行，将于 2027年7月1日 被《规范3》GB 50009-2027 替代"},
        {"GB 50009-2027", 3, CitedStanding::NotYetInForce, "将于 2027年7月1日 施行"},
        // Without one, the newest that has started: not the coming edition.
        {"GB 50009", 2, CitedStanding::InForce,
         "现行，将于 2027年7月1日 被《规范3》GB 50009-2027 替代"},
        {"ＧＢ ５０００９", 2, CitedStanding::InForce,
         "现行，将于 2027年7月1日 被《规范3》GB 50009-2027 替代"},
        // A newer edition that does not name the old one still replaces it.
        {"GB 50010", 5, CitedStanding::InForce, "现行"},
        {"GB 50010-2002", 4, CitedStanding::Replaced, "已被《规范5》GB 50010-2010 替代"},
        // Only editions still to come: the first of them.
        {"JGJ/T 77", 6, CitedStanding::NotYetInForce, "将于 2027年5月1日 施行"},
        // An unreadable start date counts as started.
        {"CECS 28", 7, CitedStanding::InForce, "现行"},
        {"CECS 28:2012", 7, CitedStanding::InForce, "现行"},
        // Not held: a year the catalogue lacks, a standard it lacks.
        {"GB 50010-2024", 0, CitedStanding::NotHeld, "本库未收录"},
        {"DB11/T 1234", 0, CitedStanding::NotHeld, "本库未收录"},
    };
    for (const auto &c : cases) {
        const ResolvedCitation found = catalogue.resolve(QString::fromUtf8(c.cited), today);
        EXPECT_EQ(found.edition ? found.edition->ID : 0, c.edition) << c.cited;
        EXPECT_EQ(found.standing, c.standing) << c.cited;
        EXPECT_EQ(found.standingText, QString::fromUtf8(c.text)) << c.cited;
    }

    // Once the new edition has started, it is the one in force.
    const QDate later(2027, 7, 1);
    EXPECT_EQ(catalogue.resolve(QStringLiteral("GB 50009"), later).edition->ID, 3);
    EXPECT_EQ(catalogue.resolve(QStringLiteral("GB 50009-2012"), later).standingText,
              QStringLiteral("已被《规范3》GB 50009-2027 替代"));
    EXPECT_EQ(notHeldText(catalogue.resolve(QStringLiteral("GB  50009-2019"), today).written),
              QStringLiteral("本库未收录 GB 50009-2019"));
}

} // namespace
