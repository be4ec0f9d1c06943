// The bookmarks written out: Markdown and CSV, with their citations, and
// notes that hold what CSV must quote.
#include "marks/BookmarkExport.h"
#include "marks/MarksFixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Three marks over two standards: a clause with a two-line note, a table's commentary with no
// note, and a mark of a second standard whose text starts lines with Markdown signs.
QList<Bookmark> twoStandards()
{
    Bookmark cover =
        sampleMark(QStringLiteral("4.1.3"), QStringLiteral("核对 S-12 图\n保护层厚度"));
    cover.page = 12;
    Bookmark table = sampleMark(QStringLiteral("4.2.1"));
    // Kind Table with commentary set is cited as 表4.2.1条文说明 in the Markdown expected below.
    table.clause.kind = ClauseKind::Table;
    table.commentary = true;
    Bookmark seismic = sampleMark(QStringLiteral("5.1.1"), {}, QStringLiteral("GB 50011-2010"));
    seismic.standardName = QStringLiteral("建筑抗震设计规范");
    // The '#' and '- ' must stay plain text: the Markdown output puts '> ' before every line of
    // the clause text, not just the first.
    seismic.clauseText = QStringLiteral("5.1.1 # 不是标题\n- 也不是列表");
    return {cover, table, seismic};
}

TEST(BookmarkExport, MarkdownGivesEachCitationPageTextAndNoteUnderItsStandard)
{
    // An empty list gives an empty string, without even the top heading.
    EXPECT_EQ(bookmarksMarkdown({}), QString());
    // Each standard gets one '##' heading, and each mark a '###' citation with its page and quoted
    // text beneath it; the 批注 line is written only for a non-empty note, so the table mark has
    // none.
    const QString text = bookmarksMarkdown(twoStandards());
    EXPECT_EQ(text.toStdString(),
              QStringLiteral("# 书签\n"
                             "\n## 《混凝土结构设计规范》GB 50010-2010\n"
                             "\n### 《混凝土结构设计规范》GB 50010-2010 第4.1.3条\n\n"
                             "第 12 页\n\n"
                             "> 4.1.3 混凝土保护层厚度应符合下列规定。\n\n"
                             "批注：核对 S-12 图\n保护层厚度\n"
                             "\n### 《混凝土结构设计规范》GB 50010-2010 表4.2.1条文说明\n\n"
                             "第 12 页\n\n"
                             "> 4.2.1 混凝土保护层厚度应符合下列规定。\n"
                             "\n## 《建筑抗震设计规范》GB 50011-2010\n"
                             "\n### 《建筑抗震设计规范》GB 50011-2010 第5.1.1条\n\n"
                             "第 12 页\n\n"
                             "> 5.1.1 # 不是标题\n> - 也不是列表\n")
                  .toStdString());
}

TEST(BookmarkExport, CsvQuotesCommasQuotesAndLineBreaks)
{
    // A field holding a comma, a quote or a line break is wrapped in quotes, with each inner quote
    // doubled, so say "no" becomes "say ""no"""; plain and empty notes stand bare.
    struct Case {
        QString note;
        QString field; // as it must stand in the record
    };
    const Case cases[] = {
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QStringLiteral("a, b"), QStringLiteral("\"a, b\"")},
        {QStringLiteral("say \"no\""), QStringLiteral("\"say \"\"no\"\"\"")},
        {QStringLiteral("line one\nline two"), QStringLiteral("\"line one\nline two\"")},
        {QStringLiteral("cr\r\nlf"), QStringLiteral("\"cr\r\nlf\"")},
        {QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.note.toStdString());
        Bookmark mark = sampleMark(QStringLiteral("4.1.3"), c.note);
        // Fixed times make the record exact; they come out in ISO form ending in Z, and every
        // record, header included, ends in CRLF.
        mark.created = mark.modified = QDateTime(QDate(2026, 12, 13), QTime(8, 30), Qt::UTC);
        const QString csv = bookmarksCsv({mark});
        EXPECT_EQ(
            csv,
            QStringLiteral("引用,标准名称,标准编号,条文,页码,条文内容,批注,添加时间,修改时间\r\n") +
                QStringLiteral(
                    "《混凝土结构设计规范》GB 50010-2010 第4.1.3条,混凝土结构设计规范,"
                    "GB 50010-2010,第4.1.3条,12,4.1.3 混凝土保护层厚度应符合下列规定。,") +
                c.field + QStringLiteral(",2026-12-13T08:30:00Z,2026-12-13T08:30:00Z\r\n"));
    }
}

TEST(BookmarkExport, FileNameChoosesTheFormat)
{
    QTemporaryDir dir;
    const QList<Bookmark> marks = twoStandards();
    QString error;
    // The upper-case .CSV still picks the CSV writer, so the extension is matched without regard
    // to case.
    ASSERT_TRUE(exportBookmarks(marks, dir.filePath(QStringLiteral("marks.CSV")), &error));
    ASSERT_TRUE(exportBookmarks(marks, dir.filePath(QStringLiteral("marks.md")), &error));
    QFile csv(dir.filePath(QStringLiteral("marks.CSV")));
    QFile md(dir.filePath(QStringLiteral("marks.md")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly) && md.open(QIODevice::ReadOnly));
    // The CSV file carries three bytes ahead of the UTF-8 of bookmarksCsv, while the Markdown file
    // is its UTF-8 alone.
    EXPECT_EQ(csv.readAll(), "\xEF\xBB\xBF" + bookmarksCsv(marks).toUtf8());
    EXPECT_EQ(md.readAll(), bookmarksMarkdown(marks).toUtf8());
    // A missing folder is not created: the export fails and fills the error string.
    EXPECT_FALSE(exportBookmarks(marks, dir.filePath(QStringLiteral("no/such/dir.md")), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
