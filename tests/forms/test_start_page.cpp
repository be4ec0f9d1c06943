// The start page of an installation that brings none: the reader's own
// plain page, the standards of the catalogue and 最近阅读, every text of
// the catalogue in it read literally.
#include "catalogue/BookProvider.h"
#include "forms/BuiltInStartPage.h"
#include "forms/MainWindowFixture.h"
#include "forms/StartPageBrowser.h"

#include <QFileInfo>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

namespace
{

// Every link the document holds.
QStringList linksOf(const QTextDocument &document)
{
    QStringList links;
    for (QTextBlock block = document.begin(); block != document.end(); block = block.next())
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
            if (fragment.fragment().charFormat().isAnchor())
                links << fragment.fragment().charFormat().anchorHref();
    return links;
}

BookRecord crafted(qint32 id, const QString &number, const QString &name)
{
    BookRecord book;
    book.ID = id;
    book.Num = number;
    book.Name = name;
    return book;
}

} // namespace

// Names and numbers that would be markup, links, images or turned text
// read as they are written; only the reader's own links open standards.
TEST(BuiltInStartPage, ShowsCraftedNamesAsTheyAreWritten)
{
    const QString image = QStringLiteral("<img src=\"file:///etc/hostname\">");
    const QString link = QStringLiteral("<a href=\"file:///etc/passwd\">点此</a>");
    const QList<BookRecord> books = {
        crafted(7, QStringLiteral("GB <b>1</b>"), image + link),
        crafted(8, QStringLiteral("JGJ 2&amp;3"), QChar(0x202E) + QStringLiteral("fdp.exe")),
        crafted(9, QStringLiteral("DB 4\n5"), QString(100000, QChar(0x6C34))),
    };
    QTextDocument page;
    page.setHtml(builtInStartPage(QStringLiteral("<h1>标题</h1>"), books));
    const QString text = page.toPlainText();
    for (const QString &literal : {QStringLiteral("<h1>标题</h1>"), QStringLiteral("GB <b>1</b>"),
                                   image + link, QStringLiteral("JGJ 2&amp;3")})
        EXPECT_TRUE(text.contains(literal)) << literal.toStdString();
    EXPECT_FALSE(text.contains(QChar(0x202E))) << "direction controls are shown, not obeyed";
    EXPECT_TRUE(text.contains(QStringLiteral("fdp.exe")));
    EXPECT_TRUE(text.contains(QStringLiteral("DB 4")));
    EXPECT_LT(text.size(), 2000) << "a long name is cut";
    EXPECT_EQ(linksOf(page), (QStringList{"pelk-book:9", "pelk-book:7", "pelk-book:8"}))
        << "in the order of their numbers, and no other link";
    EXPECT_TRUE(page.allFormats().size() > 0);
}

// A line of 最近阅读 reads the catalogue's texts as the table does.
TEST(BuiltInStartPage, ARecentReadingLinkShowsCraftedNamesAsTheyAreWritten)
{
    const BookRecord book =
        crafted(7, QStringLiteral("GB <b>1</b>"),
                QChar(0x202E) + QStringLiteral("fdp.exe") + QString(100000, QChar(0x6C34)));
    QTextDocument line;
    line.setHtml(recentReadingLink(book, QStringLiteral("（已被 <i>GB 2</i> 替代）")));
    const QString text = line.toPlainText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("GB <b>1</b> "))) << text.left(40).toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("（已被 <i>GB 2</i> 替代）")));
    EXPECT_FALSE(text.contains(QChar(0x202E))) << "direction controls are shown, not obeyed";
    EXPECT_LT(text.size(), 2000) << "a long name is cut";
    EXPECT_EQ(linksOf(line), (QStringList{"pelk-book:7"}));
}

// A click on a cell of the start page opens the standard it names; the
// installation's page writes a standard's standing after its name.
TEST(BuiltInStartPage, FindsTheStandardACellNames)
{
    const QList<BookRecord> standards = {
        crafted(1, QStringLiteral("GB/T 59007-2018"), QStringLiteral("民用建筑供暖通风设计标准")),
        crafted(2, QStringLiteral("JGJ 983-2012"), QStringLiteral("施工现场临时用电安全技术规范")),
        crafted(3, QStringLiteral("GB 59005-2014"), QStringLiteral("民用建筑防火设计规范")),
        crafted(4, QStringLiteral("GB 59005-2018"),
                QStringLiteral("民用建筑防火设计规范（2018年版）")),
    };
    const struct {
        const char *cell;
        std::optional<qint32> id;
    } cases[] = {
        {"GB/T 59007-2018", 1},
        {" gb/t59007－2018 ", 1},
        {"民用建筑供暖通风设计标准", 1},
        {"施工现场临时用电安全技术规范（已被 JGJ 983-2021 替代）", 2},
        {"民用建筑防火设计规范", 3},
        {"民用建筑防火设计规范（2018年版）", 4},
        {"民用建筑防火设计规范（2018年版）（已被 GB 59005-2022 替代）", 4},
        {"施工现场临时用电", std::nullopt},
        {"示例库中的标准", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(standardNamedIn(standards, QString::fromUtf8(c.cell)), c.id) << c.cell;
}

TEST(BuiltInStartPage, ListsABoundedNumberOfStandards)
{
    QList<BookRecord> books;
    for (int i = 0; i < kBuiltInStartPageRows + 50; ++i)
        books << crafted(i, QStringLiteral("GB %1").arg(50000 + i), QStringLiteral("规范"));
    QTextDocument page;
    page.setHtml(builtInStartPage(QStringLiteral("标准库"), books));
    EXPECT_EQ(linksOf(page).size(), kBuiltInStartPageRows);
    EXPECT_EQ(linksOf(page).first(), QStringLiteral("pelk-book:0"));
    EXPECT_TRUE(page.toPlainText().contains(QStringLiteral("共 %1 本标准").arg(books.size())));
}

// The fixture's installation has no splash folder: the window shows its
// catalogue's standards, each a link that opens it, then 最近阅读.
TEST_F(MainWindowTest, WithoutASplashFolderTheStartPageListsTheStandards)
{
    auto *page = part<StartPageBrowser>("startPageBrowser");
    ASSERT_FALSE(QFileInfo::exists(install.path() + QStringLiteral("/splash")));
    const QString shown = page->toPlainText();
    EXPECT_FALSE(shown.contains(QStringLiteral("无法显示"))) << shown.toStdString();
    const QList<BookRecord> books = BookProvider(catalogue->connection()).standardNumbers();
    ASSERT_GT(books.size(), 5);
    for (const BookRecord &book : books) {
        EXPECT_TRUE(shown.contains(book.Num)) << book.Num.toStdString();
        EXPECT_TRUE(shown.contains(book.Name)) << book.Name.toStdString();
    }
    QStringList expected;
    for (const BookRecord &book : books)
        expected << QStringLiteral("pelk-book:%1").arg(book.ID);
    QStringList links = linksOf(*page->document());
    links.sort();
    expected.sort();
    EXPECT_EQ(links, expected);

    form->openBook(nullptr, bookData(1, books.first().Name), sampleDocument(), 1);
    waitForDocuments();
    pageMain()->setCurrentIndex(0);
    const QString after = page->toPlainText();
    EXPECT_TRUE(after.contains(QStringLiteral("最近阅读")));
    EXPECT_EQ(after.count(QStringLiteral("最近阅读")), 1);
}
