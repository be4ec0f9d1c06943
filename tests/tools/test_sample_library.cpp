// The sample installation that the build packs into build/bin: complete,
// every document deciphers to a PDF that opens, and the catalogue's page
// text is the documents' text.
#include "catalogue/Branding.h"
#include "crypto/FileCipher.h"
#include "pdf/ClauseIndex.h"
#include "pdf/PdfDocument.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace
{

const QString binDir = QStringLiteral(PELK_BIN_DIR);

QByteArray decipher(const QByteArray &cipher, const DesKey &key)
{
    return decipherBytes(cipher, key);
}

// The sample catalogue, decrypted once for all tests of this file.
class SampleLibrary : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        keys = readInstallKeys(settingsFileIn(binDir));
        dir = new QTemporaryDir;
        catalogue = dir->filePath(QStringLiteral("catalogue.db"));
        const ToolResult result = runTool({QStringLiteral("decrypt-catalogue"),
                                           binDir + QStringLiteral("/data/data.dat"), catalogue});
        ASSERT_EQ(result.exitCode, 0) << result.err.constData();
    }
    static void TearDownTestSuite() { delete dir; }

    static QList<QStringList> rows(const char *sql) { return queryRows(catalogue, sql); }

    static PdfDocument openStandard(const QString &storedPath)
    {
        const std::optional<QString> file =
            resolveStoredPath(binDir + QStringLiteral("/data"), storedPath);
        EXPECT_TRUE(file.has_value()) << storedPath.toStdString();
        return PdfDocument::fromData(
            decipher(readFile(file.value_or(QString())), keys.documentKey));
    }

    static inline InstallKeys keys;
    static inline QTemporaryDir *dir = nullptr;
    static inline QString catalogue;
};

TEST_F(SampleLibrary, IsACompleteInstallation)
{
    for (const char *file : {"pelk.conf", "fibr.dll", "pelk.chm", "splash/index.html",
                             "data/data.dat", "data/default"})
        EXPECT_TRUE(QFileInfo(binDir + QLatin1Char('/') + QLatin1String(file)).isFile()) << file;
    EXPECT_TRUE(readFile(binDir + QStringLiteral("/pelk.chm")).startsWith("ITSF"));
    EXPECT_TRUE(PdfDocument::fromData(
                    decipher(readFile(binDir + QStringLiteral("/data/default")), keys.documentKey))
                    .pageText(0)
                    .contains(QStringLiteral("文档缺失")));

    const QStringList branding =
        readBrandingFile(binDir + QStringLiteral("/fibr.dll"), keys.documentKey);
    ASSERT_EQ(branding.size(), 5);
    EXPECT_FALSE(branding.at(0).isEmpty());
    EXPECT_TRUE(
        branding.at(1).startsWith(QLatin1Char(' '))); // the quoted version texts keep their spaces
    EXPECT_TRUE(branding.at(4).startsWith(QStringLiteral("https://")));
}

TEST_F(SampleLibrary, HasTenToFifteenStandardsTwoOfThemLong)
{
    const QList<QStringList> books = rows("select Path from books");
    EXPECT_GE(books.size(), 10);
    EXPECT_LE(books.size(), 15);
    int longOnes = 0;
    for (const QStringList &count : rows("select count(*) from BookContent group by BookID"))
        longOnes += count.at(0).toInt() >= 60 ? 1 : 0;
    EXPECT_GE(longOnes, 2);
    EXPECT_GE(rows("select count(*) from tree").at(0).at(0).toInt(), 2);
    EXPECT_GE(rows("select count(*) from booktypedict").at(0).at(0).toInt(), 2);
}

TEST_F(SampleLibrary, EveryDocumentOpensAndItsPagesTextIsBookContent)
{
    for (const QStringList &book : rows("select ID, Path from books order by ID")) {
        SCOPED_TRACE(book.join(QLatin1Char(' ')).toStdString());
        const PdfDocument document = openStandard(book.at(1));
        QList<QStringList> pages;
        const QByteArray sql =
            QStringLiteral("select Page, Content from BookContent where BookID = %1 "
                           "order by Page")
                .arg(book.at(0))
                .toUtf8();
        pages = rows(sql.constData());
        ASSERT_EQ(pages.size(), document.pageCount());
        for (int page = 0; page < document.pageCount(); ++page) {
            EXPECT_EQ(pages.at(page).at(0).toInt(), page + 1);
            EXPECT_EQ(pages.at(page).at(1), document.pageText(page)) << "page " << page + 1;
        }
    }
}

TEST_F(SampleLibrary, TreeNodesOpenPagesTheirStandardsHave)
{
    QHash<QString, int> pageCounts;
    for (const QStringList &row : rows("select BookID, count(*) from BookContent group by BookID"))
        pageCounts.insert(row.at(0), row.at(1).toInt());
    QHash<QString, QString> treeOfNode;
    for (const QStringList &row : rows("select ID, treeid from treenode"))
        treeOfNode.insert(row.at(0), row.at(1));

    for (const QStringList &node :
         rows("select ID, treeid, ParentID, BookID, PgBegin, PgEnd, Name from treenode")) {
        SCOPED_TRACE(node.join(QLatin1Char(' ')).toStdString());
        if (node.at(2) != QLatin1String("0")) {
            EXPECT_EQ(treeOfNode.value(node.at(2)), node.at(1)); // the parent is in the same tree
        }
        if (node.at(3).toInt() <= 0)
            continue;
        ASSERT_TRUE(pageCounts.contains(node.at(3)));
        EXPECT_GE(node.at(4).toInt(), 1);
        EXPECT_LE(node.at(4).toInt(), node.at(5).toInt());
        EXPECT_LE(node.at(5).toInt(), pageCounts.value(node.at(3)));
    }
}

// A chapter node opens its standard at the page where the chapter's heading
// stands, and the heading is there once: text painted twice (a faked bold)
// or leaking in from a neighbouring page would show here.
TEST_F(SampleLibrary, ChapterNodesOpenAtTheirHeadingPrintedOnce)
{
    const QList<QStringList> chapters =
        rows("select n.Name, c.Content from treenode n join treenode p on p.ID = n.ParentID "
             "join BookContent c on c.BookID = n.BookID and c.Page = n.PgBegin "
             "where n.BookID > 0 and p.BookID = n.BookID");
    ASSERT_GT(chapters.size(), 50);
    for (const QStringList &chapter : chapters) {
        const QStringList lines = chapter.at(1).split(QLatin1Char('\n'));
        EXPECT_EQ(lines.first(), chapter.at(0));
        EXPECT_EQ(lines.count(chapter.at(0)), 1) << chapter.at(0).toStdString();
    }
}

// The answers of pelk-tool's catalogue commands on the sample: a search for
// a common word finds several standards, and the page count agrees.
TEST_F(SampleLibrary, PelkToolSearchAndSqlAnswerOnTheSample)
{
    const ToolResult sql = runTool(
        {QStringLiteral("sql"), binDir, QStringLiteral("select count(*) from BookContent")});
    if (sql.err.contains("not built yet"))
        GTEST_SKIP() << "pelk-tool sql is not built yet";
    ASSERT_EQ(sql.exitCode, 0) << sql.err.constData();
    const QString pages = rows("select count(*) from BookContent").at(0).at(0);
    EXPECT_EQ(QString::fromUtf8(sql.out).split(QLatin1Char('\n')).value(1), pages);

    const ToolResult search = runTool(
        {QStringLiteral("search"), binDir, QStringLiteral("--all"), QStringLiteral("混凝土")});
    ASSERT_EQ(search.exitCode, 0) << search.err.constData();
    const QString firstLine = QString::fromUtf8(search.out).section(QLatin1Char('\n'), 0, 0);
    EXPECT_TRUE(firstLine.startsWith(QStringLiteral("[混凝土]检索结果：共找到")))
        << firstLine.toStdString();
    const QString count =
        firstLine.section(QStringLiteral("共找到"), 1).section(QStringLiteral("本规范"), 0, 0);
    EXPECT_GE(count.toInt(), 2) << firstLine.toStdString();
}

TEST_F(SampleLibrary, StartPictureIsABitmap)
{
    const QByteArray picture = queryBlob(catalogue, "select picture from dbinfo");
    ASSERT_TRUE(picture.startsWith("BM"));
    QImage image;
    EXPECT_TRUE(image.loadFromData(picture, "BMP"));
    EXPECT_GE(image.width(), 300);
}

// The items the typesetter printed, per standard number: what the reader's
// clause index must find, each on its page, and nothing more.
QJsonObject printedItems()
{
    const QByteArray json =
        readFile(QStringLiteral(PELK_SAMPLE_WORK_DIR) + QStringLiteral("/items.json"));
    return QJsonDocument::fromJson(json).object();
}

QString describe(const ClauseNumber &id, int page, bool commentary)
{
    return QStringLiteral("%1 p%2%3")
        .arg(citationName(id))
        .arg(page)
        .arg(commentary ? "条文说明" : "");
}

// The lines of one list missing from the other, for a readable failure.
std::string missing(const QStringList &from, const QStringList &in)
{
    QStringList lines;
    for (const QString &line : from)
        if (!in.contains(line))
            lines.append(line);
    return lines.join(QStringLiteral(", ")).toStdString();
}

TEST_F(SampleLibrary, ClauseIndexFindsEveryPrintedItemAndNothingElse)
{
    const QJsonObject printed = printedItems();
    ASSERT_FALSE(printed.isEmpty());
    int references = 0; // numbers a sentence names at the start of a printed line
    for (const QStringList &book : rows("select Num, Path from books order by ID")) {
        SCOPED_TRACE(book.at(0).toStdString());
        QStringList expected;
        for (const QJsonValue &value : printed.value(book.at(0)).toArray()) {
            const QJsonArray item = value.toArray();
            const std::optional<ClauseNumber> id = parseClauseNumber(item.at(0).toString());
            ASSERT_TRUE(id) << item.at(0).toString().toStdString();
            expected.append(describe(*id, item.at(1).toInt(), item.at(2).toBool()));
        }
        ASSERT_GT(expected.size(), 10);

        const PdfDocument document = openStandard(book.at(1));
        QList<ClausePage> pages;
        for (int page = 0; page < document.pageCount(); ++page)
            pages.append(clausePageOf(document.textPage(page)));
        const ClauseIndex index = ClauseIndex::build(pages);
        QStringList found;
        for (const ClauseItem &item : index.items())
            found.append(describe(item.id, item.page + 1, item.commentary));
        EXPECT_TRUE(found == expected) << "not found: " << missing(expected, found)
                                       << "\nnot printed: " << missing(found, expected);

        static const QRegularExpression numberedStart(
            QStringLiteral("^(?:表 ?)?[0-9]+(?:\\.[0-9]+)*[\\x{4E00}-\\x{9FFF}]"));
        for (const ClausePage &page : pages)
            for (const int start : page.lineStarts)
                references += numberedStart.match(page.text.mid(start, 12)).hasMatch() ? 1 : 0;
    }
    // The sample's sentences do wrap before a number: the test above saw them.
    EXPECT_GT(references, 0);
}

QString withoutBlanks(QString text)
{
    text.removeIf([](QChar c) { return c.isSpace(); });
    return text;
}

// A table copied from the reader: its title, then each row the typesetter
// printed as a line of cells between tabs (the header once, however many
// pages the table runs on), then its notes, which hold no tabs.
TEST_F(SampleLibrary, ACopiedTableHasTheTypesettersCellsBetweenTabs)
{
    const QJsonObject printed =
        QJsonDocument::fromJson(
            readFile(QStringLiteral(PELK_SAMPLE_WORK_DIR) + QStringLiteral("/tables.json")))
            .object();
    int tables = 0;
    int continued = 0;
    for (const QStringList &book : rows("select Num, Path from books order by ID")) {
        const QJsonArray bookTables = printed.value(book.at(0)).toArray();
        if (bookTables.isEmpty())
            continue;
        const PdfDocument document = openStandard(book.at(1));
        QList<ClausePage> pages;
        for (int page = 0; page < document.pageCount(); ++page)
            pages.append(clausePageOf(document.textPage(page)));
        const ClauseIndex index = ClauseIndex::build(pages);
        for (const QJsonValue &value : bookTables) {
            const QJsonObject table = value.toObject();
            const QString label = table.value("label").toString();
            SCOPED_TRACE((book.at(0) + QLatin1Char(' ') + label).toStdString());
            std::optional<ClauseItem> item;
            for (const ClauseItem &candidate : index.items())
                if (candidate.id == parseClauseNumber(label) &&
                    candidate.page + 1 == table.value("page").toInt())
                    item = candidate;
            ASSERT_TRUE(item.has_value());
            const QStringList lines = index.itemText(*item).split(QLatin1Char('\n'));
            const QJsonArray cells = table.value("rows").toArray();
            ASSERT_GT(lines.size(), cells.size());
            EXPECT_EQ(withoutBlanks(lines.first()), withoutBlanks(table.value("title").toString()));
            for (qsizetype row = 0; row < cells.size(); ++row)
                EXPECT_EQ(
                    lines.at(row + 1).toStdString(),
                    cells.at(row).toVariant().toStringList().join(QLatin1Char('\t')).toStdString())
                    << "row " << row;
            for (qsizetype rest = cells.size() + 1; rest < lines.size(); ++rest)
                EXPECT_FALSE(lines.at(rest).contains(QLatin1Char('\t')))
                    << lines.at(rest).toStdString();
            ++tables;
            continued += table.value("continuedPages").toInt() > 0 ? 1 : 0;
        }
    }
    EXPECT_GT(tables, 10);
    EXPECT_GT(continued, 2) << "tables that run on over pages were read";
}

// An item as pelk-tool clauses names it: "4.1.3", "表4.1.3", "附录B", and
// "条文说明 4.1.3" in the commentary.
QString toolItemName(const QString &printedLabel, bool commentary)
{
    QString name = printedLabel;
    name.remove(QLatin1Char(' '));
    return commentary ? QStringLiteral("条文说明 ") + name : name;
}

// pelk-tool clauses on every standard of the sample, against what the
// typesetter printed: every item on its page, in order, and 强制 on exactly
// the clauses the standard's announcement was written to name.
TEST_F(SampleLibrary, PelkToolClausesAgreesWithThePrintedRecord)
{
    const QJsonObject printed = printedItems();
    int mandatory = 0;
    for (const QStringList &book : rows("select Num from books order by ID")) {
        SCOPED_TRACE(book.at(0).toStdString());
        QStringList expected;
        for (const QJsonValue &value : printed.value(book.at(0)).toArray()) {
            const QJsonArray item = value.toArray();
            const bool isMandatory = item.at(3).toBool();
            mandatory += isMandatory ? 1 : 0;
            expected.append(QStringLiteral("%1\t%2\t%3")
                                .arg(toolItemName(item.at(0).toString(), item.at(2).toBool()))
                                .arg(item.at(1).toInt())
                                .arg(isMandatory ? QStringLiteral("强制") : QString()));
        }
        const ToolResult result = runTool({QStringLiteral("clauses"), binDir, book.at(0)});
        ASSERT_EQ(result.exitCode, 0) << result.err.constData();
        QStringList found;
        for (const QString &line : QString::fromUtf8(result.out).split(QLatin1Char('\n'))) {
            const QStringList fields = line.split(QLatin1Char('\t'));
            if (line.isEmpty())
                continue;
            ASSERT_EQ(fields.size(), 4) << line.toStdString();
            EXPECT_FALSE(fields.at(3).isEmpty()) << line.toStdString();
            found.append(fields.mid(0, 3).join(QLatin1Char('\t')));
        }
        EXPECT_TRUE(found == expected) << "not found: " << missing(expected, found)
                                       << "\nnot printed: " << missing(found, expected);
    }
    EXPECT_GT(mandatory, 20); // the announcements do name clauses
}

TEST_F(SampleLibrary, PelkToolClausesRefusesANumberTheCatalogueDoesNotHold)
{
    const ToolResult result =
        runTool({QStringLiteral("clauses"), binDir, QStringLiteral("GB 99999-2099")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains("holds no standard numbered GB 99999-2099"))
        << result.err.constData();
    EXPECT_TRUE(result.out.isEmpty());
}

// What the run command shows of reading by clause: commentaries, tables,
// appendices, a standard replaced by another, one not yet in force.
TEST_F(SampleLibrary, HasCommentaryTablesAppendicesAndAReplacedStandard)
{
    const QJsonObject printed = printedItems();
    QSet<QString> kinds;
    for (const QJsonValue &book : printed)
        for (const QJsonValue &item : book.toArray()) {
            const QString label = item.toArray().at(0).toString();
            if (item.toArray().at(2).toBool())
                kinds.insert(QStringLiteral("commentary"));
            kinds.insert(label.startsWith(QStringLiteral("表"))     ? QStringLiteral("table")
                         : label.startsWith(QStringLiteral("附录")) ? QStringLiteral("appendix")
                                                                    : QStringLiteral("number"));
        }
    EXPECT_EQ(kinds, (QSet<QString>{"commentary", "table", "appendix", "number"}));

    const QList<QStringList> replaced =
        rows("select old.Num, new.Num from books old join books new on new.AltNum = old.Num");
    EXPECT_FALSE(replaced.isEmpty());
}

} // namespace

namespace
{

QStringList lines(const QByteArray &out)
{
    return QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Which sample edition a number the typesetter printed means today, "?"
// when none: with a year, that edition; without, the one in force, which
// for the two standards with two editions is said here (DB99/T 1012-2026
// starts only in 2028).
QString editionMeant(const QStringList &held, QString written)
{
    static const QHash<QString, QString> inForce = {
        {QStringLiteral("JGJ983"), QStringLiteral("JGJ 983-2021")},
        {QStringLiteral("DB99/T1012"), QStringLiteral("DB99/T 1012-2016")},
    };
    written.remove(QLatin1Char(' '));
    for (const QString &number : held)
        if (QString(number).remove(QLatin1Char(' ')) == written)
            return number;
    if (written.contains(QLatin1Char('-')))
        return QStringLiteral("?");
    if (inForce.contains(written))
        return inForce.value(written);
    for (const QString &number : held)
        if (number.section(QLatin1Char('-'), 0, 0).remove(QLatin1Char(' ')) == written)
            return number;
    return QStringLiteral("?");
}

QJsonObject printedCitations()
{
    return QJsonDocument::fromJson(
               readFile(QStringLiteral(PELK_SAMPLE_WORK_DIR) + QStringLiteral("/citations.json")))
        .object();
}

} // namespace

// The two editions of JGJ 983 were written to differ as editions do: in
// 2021 a clause went in at 3.0.2 (the two after it renumbered, the last
// one reworded as well), 4.0.4 went out, 5.2.2 was reworded and 5.2.4 added.
TEST_F(SampleLibrary, PelkToolCompareFindsWhatChangedBetweenTheEditions)
{
    const ToolResult result =
        runTool({QStringLiteral("compare"), binDir, QStringLiteral("JGJ 983-2012"),
                 QStringLiteral("JGJ 983-2021")});
    ASSERT_EQ(result.exitCode, 0) << result.err.constData();
    const QStringList same = {"1.0.1", "1.0.2", "1.0.3", "2.0.1", "2.0.2", "2.0.3", "2.0.4"};
    QStringList expected;
    for (const QString &number : same)
        expected.append(QStringLiteral("same\t%1\t%1").arg(number));
    expected << "same\t3.0.1\t3.0.1"
             << "added\t-\t3.0.2"
             << "same\t3.0.2\t3.0.3"
             << "changed\t3.0.3\t3.0.4"
             << "same\t4.0.1\t4.0.1"
             << "same\t4.0.2\t4.0.2"
             << "same\t4.0.3\t4.0.3"
             << "removed\t4.0.4\t-"
             << "same\t5.1.1\t5.1.1"
             << "same\t5.1.2\t5.1.2"
             << "same\t5.2.1\t5.2.1"
             << "changed\t5.2.2\t5.2.2"
             << "same\t5.2.3\t5.2.3"
             << "added\t-\t5.2.4"
             << "same\t5.3.1\t5.3.1"
             << "same\t5.3.2\t5.3.2"
             << "same\t6.0.1\t6.0.1"
             << "same\t6.0.2\t6.0.2"
             << "same\t6.0.3\t6.0.3"
             << "新增 2 条，删除 1 条，修改 2 条，未变 21 条";
    EXPECT_EQ(lines(result.out), expected);

    // DB99/T 1012: in 2026 a term went in (2.0.5), 5.0.3 went out and 5.0.4
    // took its number, reworded with its table; four clauses were reworded.
    const ToolResult db =
        runTool({QStringLiteral("compare"), binDir, QStringLiteral("DB99/T 1012-2016"),
                 QStringLiteral("DB99/T 1012-2026")});
    ASSERT_EQ(db.exitCode, 0) << db.err.constData();
    QStringList changes = lines(db.out);
    changes.removeIf([](const QString &line) { return line.startsWith(QStringLiteral("same")); });
    EXPECT_EQ(changes,
              QStringList({"added\t-\t2.0.5", "changed\t3.0.4\t3.0.4", "changed\t4.0.3\t4.0.3",
                           "removed\t5.0.3\t-", "changed\t5.0.4\t5.0.3", "changed\t6.2.2\t6.2.2",
                           "新增 1 条，删除 1 条，修改 4 条，未变 19 条"}));
}

// Who cites whom: without a year a citation means the edition in force;
// with one, that edition, even a replaced one. A number the catalogue does
// not hold fails.
TEST_F(SampleLibrary, PelkToolCitedByFindsTheCitingStandards)
{
    const auto citing = [](const char *number) {
        const ToolResult result =
            runTool({QStringLiteral("cited-by"), binDir, QString::fromUtf8(number)});
        EXPECT_EQ(result.exitCode, 0) << number << result.err.constData();
        QStringList numbers;
        for (const QString &line : lines(result.out)) {
            const QStringList fields = line.split(QLatin1Char('\t'));
            EXPECT_EQ(fields.size(), 2) << line.toStdString();
            EXPECT_GT(fields.value(1).toInt(), 0) << line.toStdString();
            numbers.append(fields.at(0));
        }
        numbers.sort();
        return numbers;
    };
    // Every edition of the sample, cited as the typesetter printed it: each
    // citing standard once, with the page of its first citation.
    const QStringList held = printedItems().keys();
    const QJsonObject printed = printedCitations();
    ASSERT_FALSE(printed.isEmpty());
    for (const QString &number : held) {
        QMap<QString, int> first;
        for (auto book = printed.constBegin(); book != printed.constEnd(); ++book)
            for (const QJsonValue &value : book.value().toArray()) {
                const QJsonArray citation = value.toArray();
                const int page = citation.at(0).toInt();
                if (editionMeant(held, citation.at(1).toString()) == number &&
                    (!first.contains(book.key()) || page < first.value(book.key())))
                    first.insert(book.key(), page);
            }
        QStringList expected;
        for (auto book = first.constBegin(); book != first.constEnd(); ++book)
            expected << book.key() + QLatin1Char('\t') + QString::number(book.value());
        const ToolResult result = runTool({QStringLiteral("cited-by"), binDir, number});
        EXPECT_EQ(result.exitCode, 0) << number.toStdString() << result.err.constData();
        QStringList found = lines(result.out);
        found.sort();
        EXPECT_EQ(found, expected) << number.toStdString();
    }

    EXPECT_EQ(citing("GB 59002"), QStringList({"GB 59001-2021", "GB 59003-2019"}));
    EXPECT_EQ(citing("JGJ 983"), QStringList({"JGJ 981-2022", "JGJ 982-2020"}));
    EXPECT_EQ(citing("JGJ 983-2012"), QStringList({"JGJ 982-2020"}));
    const ToolResult missing =
        runTool({QStringLiteral("cited-by"), binDir, QStringLiteral("JGJ 46-2005")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains("JGJ 46-2005"));
}

// The references the typesetter wrote into each standard's running text,
// where it printed them: pelk-tool refs finds every one whose item the
// standard prints, on the page where it begins, leading to that item's
// page, and nothing else (no running head, no page number, no caption).
TEST_F(SampleLibrary, PelkToolRefsAgreesWithTheTypesettersReferences)
{
    const QJsonObject printed =
        QJsonDocument::fromJson(
            readFile(QStringLiteral(PELK_SAMPLE_WORK_DIR) + QStringLiteral("/refs.json")))
            .object();
    ASSERT_FALSE(printed.isEmpty());
    const QJsonObject items = printedItems();
    int split = 0;
    for (auto book = printed.constBegin(); book != printed.constEnd(); ++book) {
        SCOPED_TRACE(book.key().toStdString());
        QHash<QString, int> itemPages; // the main text's items by label
        for (const QJsonValue &value : items.value(book.key()).toArray()) {
            const QJsonArray item = value.toArray();
            if (!item.at(2).toBool())
                itemPages.insert(item.at(0).toString().remove(QLatin1Char(' ')),
                                 item.at(1).toInt());
        }
        QStringList expected;
        for (const QJsonValue &value : book.value().toArray()) {
            const QJsonArray reference = value.toArray();
            const QString target = reference.at(2).toString().remove(QLatin1Char(' '));
            split += reference.at(3).toBool() ? 1 : 0;
            if (itemPages.contains(target))
                expected << QStringLiteral("%1\t%2\t%3@%4")
                                .arg(reference.at(0).toInt())
                                .arg(reference.at(1).toString().remove(QLatin1Char(' ')), target)
                                .arg(itemPages.value(target));
        }
        const ToolResult refs = runTool({QStringLiteral("refs"), binDir, book.key()});
        ASSERT_EQ(refs.exitCode, 0) << refs.err.constData();
        QStringList found;
        for (const QString &line :
             QString::fromUtf8(refs.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (line.section(QLatin1Char('\t'), 2).contains(QLatin1Char('@'))) // not a standard
                found << line.section(QLatin1Char('\t'), 0, 0) + QLatin1Char('\t') +
                             line.section(QLatin1Char('\t'), 1, 1).remove(QLatin1Char(' ')) +
                             QLatin1Char('\t') + line.section(QLatin1Char('\t'), 2);
        EXPECT_TRUE(found == expected) << "not found: " << missing(expected, found)
                                       << "\nnot written: " << missing(found, expected);
    }
    EXPECT_GT(split, 0) << "no reference of the sample is broken at a line's end";

    const ToolResult unknown =
        runTool({QStringLiteral("refs"), binDir, QStringLiteral("GB 1-2000")});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.err.contains("GB 1-2000")) << unknown.err.constData();
}

// The other standards each sample standard cites, where the typesetter
// printed them: pelk-tool refs gives each the edition it means today. With
// a year, that edition; without one, the edition in force (DB99/T 1012-2026
// starts only in 2028: its 2016 edition is still the one); one the sample
// lacks is "?".
TEST_F(SampleLibrary, PelkToolRefsResolvesTheCitedStandardsAsPrinted)
{
    const QJsonObject printed = printedCitations();
    ASSERT_FALSE(printed.isEmpty());
    const QStringList held = printedItems().keys(); // every sample standard's number
    QSet<QString> targets;
    for (auto book = printed.constBegin(); book != printed.constEnd(); ++book) {
        SCOPED_TRACE(book.key().toStdString());
        QStringList expected;
        for (const QJsonValue &value : book.value().toArray()) {
            const QJsonArray citation = value.toArray();
            const QString written = citation.at(1).toString();
            expected << QStringLiteral("%1\t%2\t%3")
                            .arg(citation.at(0).toInt())
                            .arg(QString(written).remove(QLatin1Char(' ')),
                                 editionMeant(held, written));
            targets.insert(expected.back().section(QLatin1Char('\t'), 2));
        }
        const ToolResult refs = runTool({QStringLiteral("refs"), binDir, book.key()});
        ASSERT_EQ(refs.exitCode, 0) << refs.err.constData();
        QStringList found;
        for (const QString &line :
             QString::fromUtf8(refs.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (!line.section(QLatin1Char('\t'), 2).contains(QLatin1Char('@')))
                found << line.section(QLatin1Char('\t'), 0, 0) + QLatin1Char('\t') +
                             line.section(QLatin1Char('\t'), 1, 1).remove(QLatin1Char(' ')) +
                             QLatin1Char('\t') + line.section(QLatin1Char('\t'), 2);
        EXPECT_TRUE(found == expected) << "not found: " << missing(expected, found)
                                       << "\nnot written: " << missing(found, expected);
    }
    // The sample has each kind: a replaced edition cited by its year, a
    // standard in force whose next edition is still to come, one not held.
    for (const char *target : {"JGJ 983-2012", "JGJ 983-2021", "DB99/T 1012-2016", "?"})
        EXPECT_TRUE(targets.contains(QString::fromUtf8(target))) << target;
}
