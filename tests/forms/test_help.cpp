// The help window over a compiled help file: the sample library's pelk.chm,
// a small help file compiled here with an image and nested contents, and
// files that are missing or damaged.
#include "forms/ChmArchive.h"
#include "forms/HelpContents.h"
#include "forms/HelpWindow.h"
#include "forms/MutatedHelp.h"
#include "platform/Gbk.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

namespace
{

const QString sampleHelp = QStringLiteral(PELK_BIN_DIR "/pelk.chm");

QTreeWidget *contentsOf(const HelpWindow &help)
{
    return help.findChild<QTreeWidget *>();
}

QStringList topicNames(const HelpWindow &help)
{
    QStringList names;
    for (QTreeWidgetItemIterator it(contentsOf(help)); *it; ++it)
        names << (*it)->text(0);
    return names;
}

QTreeWidgetItem *topicNamed(const HelpWindow &help, const QString &name)
{
    for (QTreeWidgetItemIterator it(contentsOf(help)); *it; ++it) {
        if ((*it)->text(0) == name)
            return *it;
    }
    return nullptr;
}

QString shownText(const HelpWindow &help)
{
    return help.browser()->document()->toPlainText();
}

// A help project with a picture, a style sheet, a sub-folder and a nested
// sitemap, compiled with chmcmd into dir/small.chm.
QString compileSmallHelp(const QTemporaryDir &dir)
{
    const QString src = dir.filePath(QStringLiteral("src"));
    QImage picture(24, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QDir().mkpath(src + QStringLiteral("/sub"));
    picture.save(src + QStringLiteral("/sub/pic.png"));
    writeFile(src + QStringLiteral("/start.htm"),
              "<html><head><meta charset=\"utf-8\"><link rel=\"stylesheet\" href=\"look.css\">"
              "</head><body><h1>起点</h1><p><img src=\"sub/pic.png\"></p>"
              "<p><a href=\"sub/deep.htm#end\">更深</a></p></body></html>");
    writeFile(
        src + QStringLiteral("/sub/deep.htm"),
        "<html><head><meta charset=\"utf-8\"></head><body><p>深处</p>"
        "<p><a href=\"../start.htm\">返回</a></p><p><a name=\"end\">末尾</a></p></body></html>");
    writeFile(src + QStringLiteral("/look.css"), "h1 { color: #0000ff; }");
    writeFile(src + QStringLiteral("/toc.hhc"),
              "<html><head><meta charset=\"utf-8\"></head><body><ul>"
              "<li><object type=\"text/sitemap\"><param name=\"Name\" value=\"起点\">"
              "<param name=\"Local\" value=\"start.htm\"></object>"
              "<ul><li><object type=\"text/sitemap\"><param name=\"Name\" value=\"深处\">"
              "<param name=\"Local\" value=\"sub\\deep.htm\"></object></ul>"
              "</ul></body></html>");
    writeFile(src + QStringLiteral("/small.hhp"),
              "[OPTIONS]\nCompiled file=small.chm\nContents file=toc.hhc\n"
              "Default topic=start.htm\nTitle=小帮助\n\n[FILES]\nstart.htm\nsub/deep.htm\n"
              "look.css\nsub/pic.png\n");
    QProcess chmcmd;
    chmcmd.setWorkingDirectory(src);
    chmcmd.start(QStringLiteral(PELK_CHMCMD), {QStringLiteral("small.hhp")});
    chmcmd.waitForFinished(60000);
    return src + QStringLiteral("/small.chm");
}

// A help file whose contents list nests 100,000 levels deep, one topic a
// level, each naming start.htm; kept with the fuzz seeds. Made with chmcmd
// (which itself needs `ulimit -s unlimited` for it) from a toc.hhc of
// 100,000 nested "<ul><li><object type="text/sitemap">...".
const QString deepHelp =
    QStringLiteral(PELK_SOURCE_DIR "/fuzz/corpus/help/crafted-contents-nested-100000-deep.chm");

int depthOf(const QTreeWidgetItem *item)
{
    int depth = 0;
    for (; item->parent(); item = item->parent())
        ++depth;
    return depth;
}

} // namespace

TEST(HelpWindow, ShowsTheSampleHelpWithItsContents)
{
    // The desktop adds the program's name after a title that does not end
    // with it: the title ends with it, so it shows once.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("PELK 工程建设标准库"));
    HelpWindow help(sampleHelp);
    EXPECT_EQ(help.windowTitle(), QStringLiteral("帮助 — PELK 工程建设标准库"));
    EXPECT_EQ(topicNames(help),
              (QStringList{"欢迎使用", "浏览目录和打开标准", "阅读标准", "在标准中查找",
                           "检索标准库", "规范信息", "快捷键一览"}));
    EXPECT_TRUE(shownText(help).contains(QStringLiteral("欢迎使用 PELK 工程建设标准库")));

    QTreeWidgetItem *search = topicNamed(help, QStringLiteral("检索标准库"));
    ASSERT_NE(search, nullptr);
    emit contentsOf(help)->itemActivated(search, 0);
    EXPECT_TRUE(shownText(help).contains(QStringLiteral("正文全文检索")));
}

// Escape closes the help from its contents and from its page alike.
TEST(HelpWindow, EscapeClosesIt)
{
    HelpWindow help(sampleHelp);
    for (QWidget *focus : {static_cast<QWidget *>(help.browser()),
                           static_cast<QWidget *>(help.findChild<QTreeWidget *>())}) {
        ASSERT_NE(focus, nullptr);
        help.show();
        ASSERT_TRUE(help.isVisible());
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(focus, &escape);
        EXPECT_FALSE(help.isVisible()) << focus->metaObject()->className();
    }
}

TEST(HelpWindow, FollowsLinksBetweenPagesAndSelectsTheirTopic)
{
    HelpWindow help(sampleHelp);
    emit help.browser()->anchorClicked(QUrl(QStringLiteral("keys.htm")));
    EXPECT_EQ(help.browser()->source(), QUrl(QStringLiteral("chm:/keys.htm")));
    ASSERT_NE(contentsOf(help)->currentItem(), nullptr);
    EXPECT_EQ(contentsOf(help)->currentItem()->text(0), QStringLiteral("快捷键一览"));

    help.browser()->backward();
    EXPECT_EQ(help.browser()->source(), help.homeUrl());
}

TEST(HelpWindow, LoadsImagesStyleSheetsAndNestedContents)
{
    QTemporaryDir dir;
    const QString file = compileSmallHelp(dir);
    ASSERT_TRUE(QFile::exists(file)) << "chmcmd did not compile the test help file";

    HelpWindow help(file);
    QTreeWidget *contents = contentsOf(help);
    ASSERT_EQ(contents->topLevelItemCount(), 1);
    ASSERT_EQ(contents->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(contents->topLevelItem(0)->child(0)->text(0), QStringLiteral("深处"));

    const QVariant image = help.browser()->loadResource(QTextDocument::ImageResource,
                                                        QUrl(QStringLiteral("sub/pic.png")));
    EXPECT_EQ(image.value<QImage>().size(), QSize(24, 16));
    const QVariant css = help.browser()->loadResource(QTextDocument::StyleSheetResource,
                                                      QUrl(QStringLiteral("look.css")));
    EXPECT_TRUE(css.toString().contains(QStringLiteral("#0000ff")));

    // A relative link from a sub-folder page back up, and a sitemap entry
    // written with a backslash.
    emit help.browser()->anchorClicked(QUrl(QStringLiteral("sub/deep.htm#end")));
    EXPECT_TRUE(shownText(help).contains(QStringLiteral("深处")));
    emit help.browser()->anchorClicked(QUrl(QStringLiteral("../start.htm")));
    EXPECT_EQ(help.browser()->source().path(), QStringLiteral("/start.htm"));
    emit contents->itemActivated(contents->topLevelItem(0)->child(0), 0);
    EXPECT_EQ(help.browser()->source().path(), QStringLiteral("/sub/deep.htm"));
}

TEST(HelpWindow, RefusesMissingAndDamagedFiles)
{
    QTemporaryDir dir;
    const QByteArray sample = readFile(sampleHelp);
    ASSERT_FALSE(sample.isEmpty());
    struct Case {
        const char *name;
        QByteArray bytes; // null: no file at all
    };
    const Case cases[] = {
        {"missing", QByteArray()},
        {"empty", QByteArray("")},
        {"not a help file", QByteArray("<html>just a page</html>").repeated(100)},
        {"cut short", sample.left(sample.size() / 3)},
    };
    for (const Case &c : cases) {
        const QString file = dir.filePath(QString::fromUtf8(c.name) + QStringLiteral(".chm"));
        if (!c.bytes.isNull())
            writeFile(file, c.bytes);
        EXPECT_THROW(HelpWindow help(file), ChmError) << c.name;
    }
}

// Every damaged or crafted copy of the sample help either opens, and then
// each of its topics can be shown, or is refused with ChmError; nothing
// else is thrown, nothing crashes (the sanitizer pass runs this too).
TEST(HelpWindow, DamagedAndCraftedHelpFilesOpenOrAreRefused)
{
    QTemporaryDir dir;
    const QByteArray sample = readFile(sampleHelp);
    ASSERT_FALSE(sample.isEmpty());
    const QList<MutatedHelp> files = mutatedHelpFiles(sample, 200);
    ASSERT_GT(files.size(), 300);
    const QString file = dir.filePath(QStringLiteral("mutated.chm"));
    int opened = 0;
    for (const MutatedHelp &mutated : files) {
        SCOPED_TRACE(mutated.name.toStdString());
        writeFile(file, mutated.bytes);
        try {
            HelpWindow help(file);
            ++opened;
            for (QTreeWidgetItemIterator it(contentsOf(help)); *it; ++it)
                emit contentsOf(help)->itemClicked(*it, 0);
        } catch (const ChmError &) {
            // refused: the reader says "不能打开帮助文件！"
        } catch (const std::exception &error) {
            ADD_FAILURE() << "threw " << error.what();
        }
    }
    EXPECT_GT(opened, 0);
}

// A contents list nested a hundred thousand levels deep: the levels past
// the bound are shown at the deepest one, every topic is there, and the
// window opens, expands and paints (a tree that deep overflowed the stack).
TEST(HelpWindow, ContentsNestedTooDeepAreFlattened)
{
    constexpr int depth = 100000;
    HelpWindow help(deepHelp);
    help.show();
    QCoreApplication::processEvents();
    int topics = 0;
    int deepest = 0;
    for (QTreeWidgetItemIterator it(contentsOf(help)); *it; ++it) {
        ++topics;
        deepest = std::max(deepest, depthOf(*it));
    }
    EXPECT_EQ(topics, depth);
    EXPECT_EQ(deepest, kMaxHelpDepth);
    EXPECT_TRUE(shownText(help).contains(QStringLiteral("start")));
}

TEST(HelpContents, ReadsTheSitemap)
{
    const QString sitemap = QStringLiteral(
        "<OBJECT type=\"text/site properties\"><param name=\"ImageType\" value=\"Folder\"></OBJECT>"
        "<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"A &amp; B\">"
        "<param name=\"Local\" value=\"a.htm\"></OBJECT>"
        "<UL><LI><object type='text/sitemap'><param name=Name value=\"&#x4E2D;文\">"
        "<param name=\"Local\" value=\"b.htm#x\"></object></UL>"
        "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Chapter\"></OBJECT></UL>");
    const QList<HelpTopic> topics = parseHelpContents(sitemap);
    ASSERT_EQ(topics.size(), 3);
    EXPECT_EQ(topics[0].depth, 0);
    EXPECT_EQ(topics[0].name, QStringLiteral("A & B"));
    EXPECT_EQ(topics[0].local, QStringLiteral("a.htm"));
    EXPECT_EQ(topics[1].depth, 1);
    EXPECT_EQ(topics[1].name, QStringLiteral("中文"));
    EXPECT_EQ(topics[1].local, QStringLiteral("b.htm#x"));
    EXPECT_EQ(topics[2].depth, 0);
    EXPECT_TRUE(topics[2].local.isEmpty());
}

TEST(HelpContents, DecodesPagesByTheirCharset)
{
    const QByteArray gbkPage = QByteArray("<meta charset=gb2312><p>") + encodeGbk("帮助") + "</p>";
    EXPECT_TRUE(decodeHelpPage(gbkPage).contains(QStringLiteral("帮助")));
    EXPECT_TRUE(decodeHelpPage(encodeGbk("<p>帮助</p>")).contains(QStringLiteral("帮助")));
    EXPECT_TRUE(decodeHelpPage(QStringLiteral("<p>帮助</p>").toUtf8()).contains("帮助"));
}
