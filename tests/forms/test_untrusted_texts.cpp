// The installation's texts and pages are untrusted: crafted branding items,
// catalogue names and paths read literally and lay out in bounded time; the
// start page and help pages read nothing outside their own folder or file;
// only web links reach the desktop.
#include "catalogue/Branding.h"
#include "forms/HelpWindow.h"
#include "forms/LinkLabel.h"
#include "forms/MainWindowFixture.h"
#include "forms/PageLimits.h"
#include "forms/StartPageBrowser.h"
#include "forms/WebLinks.h"

#include <QApplication>
#include <QFile>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QStatusBar>
#include <QTabBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolTip>

namespace
{

// Tables nested deeper than Qt can ever lay out (it doubles its time with
// each level: 40 levels would never end).
QString nestedTables(int depth, const QString &inside)
{
    return QStringLiteral("<table><tr><td>").repeated(depth) + inside +
           QStringLiteral("</td></tr></table>").repeated(depth);
}

const QString kBold = QStringLiteral("<b>粗</b>");
const QString kZeroImage = QStringLiteral("<img src=\"file:///dev/zero\">");

// Records what would have been handed to the desktop.
class OpenedLinks
{
public:
    OpenedLinks()
    {
        setWebLinkOpener([this](const QUrl &url) {
            urls.append(url.toString());
            return true;
        });
    }
    ~OpenedLinks() { setWebLinkOpener({}); }
    QStringList urls;
};

struct LinkCase {
    const char *url;
    bool reachesDesktop;
};
// Every kind of URL a crafted file may name.
const LinkCase kLinks[] = {
    {"file:///etc/passwd", false},       {"javascript:alert(1)", false},
    {"smb://server/share/x.exe", false}, {"/etc/passwd", false},
    {"mailto:a@example.org", false},     {"http://example.org/pelk", true},
    {"https://example.org/a?b=c", true},
};

void click(QWidget *widget)
{
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

// ---------------------------------------------------------- the main window

class CraftedTexts : public MainWindowTest
{
protected:
    QString dataDir() const { return install.path() + QStringLiteral("/data"); }
};

// With AutoText the first label would never finish its size hint, and the
// second would read /dev/zero without end.
TEST_F(CraftedTexts, BrandingItemsReadLiterallyAndLayOutAtOnce)
{
    BrandingTexts branding;
    branding.title = kBold + QChar(0x202E) + QStringLiteral("fdp.exe");
    branding.appVersion = nestedTables(40, kBold);
    branding.dataVersion = kZeroImage;
    branding.linkText = kBold;
    branding.linkUrl = nestedTables(40, QStringLiteral("x"));
    form->setBranding(branding);
    part<QStatusBar>("statusBar")->adjustSize();
    QApplication::processEvents();

    EXPECT_EQ(form->windowTitle(), kBold + QChar(0xFFFD) + QStringLiteral("fdp.exe"));
    const auto *appVersion = part<QLabel>("statusAppVersion");
    const auto *dataVersion = part<QLabel>("statusDataVersion");
    const auto *link = part<LinkLabel>("statusLink");
    for (const QLabel *label : {appVersion, dataVersion, static_cast<const QLabel *>(link)}) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
        EXPECT_GT(label->sizeHint().width(), 0);
    }
    EXPECT_TRUE(appVersion->text().startsWith(QStringLiteral("<table><tr><td><table>")));
    EXPECT_LE(appVersion->text().size(), 64) << "the status bar keeps room for the others";
    EXPECT_EQ(dataVersion->text(), kZeroImage);
    EXPECT_EQ(link->text(), kBold);
    EXPECT_FALSE(link->toolTip().contains(QStringLiteral("<table>")))
        << "the hover reads it literally";
    EXPECT_TRUE(link->toolTip().contains(QStringLiteral("&lt;table&gt;")));
}

TEST_F(CraftedTexts, AMissingDocumentsCraftedPathReadsLiterallyInItsBox)
{
    const QString path = dataDir() + QStringLiteral("/") + nestedTables(40, kZeroImage) +
                         QStringLiteral("<a href=\"file:///etc/passwd\">x</a>");
    form->openBook(nullptr, bookData(1, QStringLiteral("A")), path, 1);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().first().format, Qt::PlainText);
    EXPECT_TRUE(boxes.texts().first().startsWith(dataDir() + QStringLiteral("/<table><tr><td>")));
    EXPECT_TRUE(boxes.texts().first().endsWith(QStringLiteral("不存在！")));
}

TEST_F(CraftedTexts, ALongNameIsCutInItsTabAndWholeInItsToolTip)
{
    const QString name =
        QChar(0x202E) + QStringLiteral("fdp.exe\r\n<b>A&B</b>") + QString(100000, QChar(0x6C34));
    form->openBook(nullptr, bookData(1, name), sampleDocument(), 1);
    waitForDocuments();
    ASSERT_EQ(pageMain()->count(), 2);
    const QString caption = pageMain()->tabText(1);
    EXPECT_TRUE(caption.startsWith(QString(QChar(0xFFFD)) + QStringLiteral("fdp.exe") +
                                   QChar(0x240D) + QChar(0x240A) + QStringLiteral("<b>A&&B</b>")))
        << caption.toStdString();
    EXPECT_LE(caption.size(), 40);
    EXPECT_LT(pageMain()->tabBar()->tabRect(1).width(), pageMain()->width() / 2)
        << "the tab leaves room for others";
    const QString tip = pageMain()->tabToolTip(1);
    EXPECT_TRUE(tip.contains(QStringLiteral("fdp.exe") + QChar(0x240D) + QChar(0x240A) +
                             QStringLiteral("&lt;b&gt;A&amp;B&lt;/b&gt;") + QChar(0x6C34)))
        << tip.left(200).toStdString();
}

// The start page of an installation crafted to freeze the reader, read
// /dev/zero and show files of other folders.
class CraftedStartPage : public CraftedTexts
{
protected:
    void SetUp() override
    {
        QDir().mkpath(install.path() + QStringLiteral("/splash"));
        writeFile(install.path() + QStringLiteral("/splash/index.html"),
                  (QStringLiteral("<html><body><p>起始页</p>") + kZeroImage +
                   QStringLiteral("<img src=\"../../../../../../etc/hostname\">") +
                   nestedTables(40, QStringLiteral("<a href=\"file:///etc/passwd\">深处</a>")) +
                   QStringLiteral("</body></html>"))
                      .toUtf8());
        CraftedTexts::SetUp();
    }
};

TEST_F(CraftedStartPage, ShowsOnlyItsTextWithANotice)
{
    auto *page = part<StartPageBrowser>("startPageBrowser");
    ASSERT_TRUE(waitFor([page] { return !page->document()->isEmpty(); }));
    EXPECT_EQ(page->rootDir(), install.path() + QStringLiteral("/splash"));
    const QString text = page->document()->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("此页面过于复杂"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("起始页")));
    EXPECT_TRUE(text.contains(QStringLiteral("深处")));
    EXPECT_GT(page->document()->size().height(), 0);
}

// --------------------------------------------------------- the start page

// A splash folder with an image inside, one beside it, links out of it, a
// device link, an over-large file and a sub-folder.
// The red picture of the fixtures, not the frame shown for a refused one.
bool isPicture(const QImage &image)
{
    return image.size() == QSize(8, 8) && image.pixelColor(0, 0) == QColor(Qt::red);
}

class StartPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(QDir().mkpath(splash() + QStringLiteral("/sub")));
        ASSERT_TRUE(picture.save(splash() + QStringLiteral("/inside.png")));
        ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("outside.png"))));
        QFile::link(dir.filePath(QStringLiteral("outside.png")),
                    splash() + QStringLiteral("/out.png"));
        QFile::link(splash() + QStringLiteral("/inside.png"), splash() + QStringLiteral("/in.png"));
        QFile::link(QStringLiteral("/dev/zero"), splash() + QStringLiteral("/zero.png"));
        QFile big(splash() + QStringLiteral("/big.png"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(kMaxPageResourceBytes + 1));
        big.close();
        writeFile(splash() + QStringLiteral("/index.html"),
                  "<html><body><p>起始页</p><img src=\"inside.png\"></body></html>");
        writeFile(splash() + QStringLiteral("/sub/page.html"), "<p>子页</p>");
        writeFile(dir.filePath(QStringLiteral("secret.html")), "<p>别处的文件</p>");
        browser.setRootDir(splash());
        browser.setSource(QUrl::fromLocalFile(splash() + QStringLiteral("/index.html")));
    }
    QString splash() const { return dir.filePath(QStringLiteral("splash")); }
    QImage image(const QString &name) const
    {
        return browser.document()
            ->resource(QTextDocument::ImageResource, QUrl(name))
            .value<QImage>();
    }

    QTemporaryDir dir;
    StartPageBrowser browser;
};

TEST_F(StartPage, ReadsResourcesOnlyFromInsideItsFolder)
{
    struct Case {
        QString url;
        bool read;
    };
    const QString outsidePath = dir.filePath(QStringLiteral("outside.png"));
    const Case cases[] = {
        {QStringLiteral("inside.png"), true},
        {QStringLiteral("sub/../inside.png"), true},
        {QStringLiteral("in.png"), true}, // a link that stays inside
        {QStringLiteral("../outside.png"), false},
        {QStringLiteral("../../../../../../../..") + outsidePath, false},
        {QUrl::fromLocalFile(outsidePath).toString(), false},
        {QStringLiteral("out.png"), false}, // a link out
        {QStringLiteral("zero.png"), false},
        {QStringLiteral("file:///dev/zero"), false},
        {QStringLiteral("big.png"), false},
        {QStringLiteral("sub"), false},
        {QStringLiteral("qrc:/pelk/look/pelk.svg"), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isPicture(image(c.url)), c.read) << c.url.toStdString();
    EXPECT_TRUE(browser.toPlainText().contains(QStringLiteral("起始页")));
}

// Qt loads an image that its document could not give it by the name alone,
// relative to the current directory: a refused image must still be one.
TEST_F(StartPage, ARefusedImageIsNotReadByItsNameEither)
{
    const QString previous = QDir::currentPath();
    QDir::setCurrent(splash());
    writeFile(splash() + QStringLiteral("/climb.html"),
              "<p>图：<img src=\"../outside.png\"><img src=\"out.png\"></p>");
    browser.resize(400, 300);
    browser.show();
    browser.setSource(QUrl::fromLocalFile(splash() + QStringLiteral("/climb.html")));
    QApplication::processEvents();
    const QImage shown = browser.viewport()->grab().toImage();
    QDir::setCurrent(previous);
    int red = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            red += shown.pixelColor(x, y) == QColor(Qt::red);
    EXPECT_EQ(red, 0) << "the picture outside the folder is shown";
}

TEST_F(StartPage, APageBeyondTheLimitsIsShownAsItsText)
{
    writeFile(splash() + QStringLiteral("/deep.html"),
              nestedTables(40, QStringLiteral("深处") + kZeroImage).toUtf8());
    writeFile(splash() + QStringLiteral("/tables.html"),
              nestedTables(4, QStringLiteral("四层")).toUtf8());
    browser.resize(600, 400);
    browser.show(); // laid out as the reader lays it out
    browser.setSource(QUrl::fromLocalFile(splash() + QStringLiteral("/deep.html")));
    QApplication::processEvents();
    EXPECT_TRUE(browser.toPlainText().contains(QStringLiteral("此页面过于复杂")));
    EXPECT_TRUE(browser.toPlainText().contains(QStringLiteral("深处")));
    EXPECT_GT(browser.document()->size().height(), 0);

    browser.setSource(QUrl::fromLocalFile(splash() + QStringLiteral("/tables.html")));
    EXPECT_FALSE(browser.toPlainText().contains(QStringLiteral("此页面过于复杂")))
        << "a page of a few tables is shown as it is";
    EXPECT_TRUE(browser.toPlainText().contains(QStringLiteral("四层")));
}

TEST_F(StartPage, WebLinksGoToTheDesktopOtherLinksStayInsideOrGoNowhere)
{
    OpenedLinks desktop;
    QStringList expected;
    for (const LinkCase &link : kLinks) {
        emit browser.anchorClicked(QUrl(QString::fromUtf8(link.url)));
        if (link.reachesDesktop)
            expected.append(QString::fromUtf8(link.url));
    }
    EXPECT_EQ(desktop.urls, expected);
    EXPECT_TRUE(browser.toPlainText().contains(QStringLiteral("起始页")));

    emit browser.anchorClicked(QUrl(QStringLiteral("../secret.html")));
    EXPECT_FALSE(browser.toPlainText().contains(QStringLiteral("别处的文件")));
    emit browser.anchorClicked(QUrl(QStringLiteral("sub/page.html")));
    EXPECT_TRUE(browser.toPlainText().contains(QStringLiteral("子页")));
}

TEST_F(StartPage, TitleToolTipsReadLiterally)
{
    writeFile(splash() + QStringLiteral("/tip.html"),
              "<p><span title=\"&lt;b&gt;粗&lt;/b&gt;\">提示提示提示提示</span></p>");
    browser.setSource(QUrl::fromLocalFile(splash() + QStringLiteral("/tip.html")));
    browser.resize(400, 300);
    browser.show();
    QTextCursor cursor(browser.document());
    cursor.setPosition(2);
    const QPoint at = browser.cursorRect(cursor).center();
    QHelpEvent tip(QEvent::ToolTip, at, browser.viewport()->mapToGlobal(at));
    QApplication::sendEvent(browser.viewport(), &tip);
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("&lt;b&gt;粗&lt;/b&gt;")))
        << QToolTip::text().toStdString();
    QToolTip::hideText();
}

// ---------------------------------------------------- links and help pages

TEST(StatusBarLink, OnlyWebAddressesReachTheDesktop)
{
    OpenedLinks desktop;
    LinkLabel label;
    label.setText(QStringLiteral("访问项目主页"));
    label.resize(100, 20);
    QStringList expected;
    for (const LinkCase &link : kLinks) {
        label.setUrl(QString::fromUtf8(link.url));
        click(&label);
        if (link.reachesDesktop)
            expected.append(QString::fromUtf8(link.url));
    }
    label.setUrl(QStringLiteral("www.example.org"));
    click(&label);
    expected.append(QStringLiteral("http://www.example.org"));
    EXPECT_EQ(desktop.urls, expected);
}

TEST(HelpPages, WebLinksGoToTheDesktopAndNothingIsReadOutsideTheHelpFile)
{
    QTemporaryDir dir;
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString outside = dir.filePath(QStringLiteral("outside.png"));
    ASSERT_TRUE(picture.save(outside));

    OpenedLinks desktop;
    HelpBrowser browser;
    QStringList expected;
    for (const LinkCase &link : kLinks) {
        emit browser.anchorClicked(QUrl(QString::fromUtf8(link.url)));
        if (link.reachesDesktop)
            expected.append(QString::fromUtf8(link.url));
    }
    EXPECT_EQ(desktop.urls, expected);
    for (const QUrl &url : {QUrl::fromLocalFile(outside), QUrl(QStringLiteral("file:///dev/zero"))})
        EXPECT_FALSE(isPicture(
            browser.document()->resource(QTextDocument::ImageResource, url).value<QImage>()))
            << url.toString().toStdString();
}

// A help file whose first page nests tables 40 deep and names images
// outside the file: the window opens and shows the page's text.
TEST(HelpPages, APageBeyondTheLimitsIsShownAsItsText)
{
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("src"));
    ASSERT_TRUE(QDir().mkpath(src));
    writeFile(src + QStringLiteral("/start.htm"),
              (QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>") +
               nestedTables(40, QStringLiteral("帮助深处") + kZeroImage) +
               QStringLiteral("</body></html>"))
                  .toUtf8());
    writeFile(src + QStringLiteral("/crafted.hhp"),
              "[OPTIONS]\nCompiled file=crafted.chm\nDefault topic=start.htm\nTitle=帮助\n\n"
              "[FILES]\nstart.htm\n");
    QProcess chmcmd;
    chmcmd.setWorkingDirectory(src);
    chmcmd.start(QStringLiteral(PELK_CHMCMD), {QStringLiteral("crafted.hhp")});
    chmcmd.waitForFinished(60000);
    const QString file = src + QStringLiteral("/crafted.chm");
    ASSERT_TRUE(QFile::exists(file)) << "chmcmd did not compile the test help file";

    HelpWindow help(file);
    help.resize(800, 600);
    help.show();
    QApplication::processEvents();
    const QString text = help.browser()->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("此页面过于复杂"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("帮助深处")));
}

} // namespace
