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
#include <QBuffer>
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
    // Builds depth opening cells, then inside, then depth closing cells, so depth 2 gives
    // "<table><tr><td><table><tr><td>" + inside + "</td></tr></table></td></tr></table>"; the
    // tests use 40 levels to reach the depth that never finishes and 4 to stay below it.
    return QStringLiteral("<table><tr><td>").repeated(depth) + inside +
           QStringLiteral("</td></tr></table>").repeated(depth);
}

// Markup that renders bold only if a widget reads it as rich text, so finding it unchanged in a
// text proves the text was taken literally.
const QString kBold = QStringLiteral("<b>粗</b>");
// An image naming /dev/zero, which yields bytes without end to any widget or loader that tries to
// read it.
const QString kZeroImage = QStringLiteral("<img src=\"file:///dev/zero\">");

// Records what would have been handed to the desktop.
class OpenedLinks
{
public:
    // Installs an opener that appends each URL it is handed, as a string, and reports success; the
    // tests compare this list with the web links they expect, in order.
    OpenedLinks()
    {
        setWebLinkOpener([this](const QUrl &url) {
            urls.append(url.toString());
            return true;
        });
    }
    // Hands back an empty opener, because the lambda above captures this and must not be called
    // once the recorder is destroyed.
    ~OpenedLinks() { setWebLinkOpener({}); }
    QStringList urls;
};

// One URL and whether it may reach the desktop; in kLinks only the http and https entries do.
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

// Sends a left-button press and then a release at (5, 5) in widget coordinates; the release
// carries NoButton as its button state because no button is still held once it is released.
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
    // Documents live in the data folder of the fixture's installation; the refusal tests build
    // their paths from it.
    QString dataDir() const { return install.path() + QStringLiteral("/data"); }
};

// With AutoText the first label would never finish its size hint, and the
// second would read /dev/zero without end.
TEST_F(CraftedTexts, BrandingItemsReadLiterallyAndLayOutAtOnce)
{
    // Every branding field holds hostile content: the title mixes markup with a right-to-left
    // override, and the two versions hold unbounded layout and an endless image.
    BrandingTexts branding;
    branding.title = kBold + QChar(0x202E) + QStringLiteral("fdp.exe");
    branding.appVersion = nestedTables(40, kBold);
    branding.dataVersion = kZeroImage;
    branding.linkText = kBold;
    branding.linkUrl = nestedTables(40, QStringLiteral("x"));
    // adjustSize forces the status bar to compute its labels' size hints now, which is the step
    // that would never end if a label laid out the nested tables as rich text.
    form->setBranding(branding);
    part<QStatusBar>("statusBar")->adjustSize();
    QApplication::processEvents();

    // The right-to-left override becomes U+FFFD, so the name cannot be shown reversed, while the
    // markup stays as literal text.
    EXPECT_EQ(form->windowTitle(), kBold + QChar(0xFFFD) + QStringLiteral("fdp.exe"));
    const auto *appVersion = part<QLabel>("statusAppVersion");
    const auto *dataVersion = part<QLabel>("statusDataVersion");
    const auto *link = part<LinkLabel>("statusLink");
    // LinkLabel is used here through QLabel, so all three status-bar labels are held to the same
    // two rules: plain-text format and a size hint with some width.
    for (const QLabel *label : {appVersion, dataVersion, static_cast<const QLabel *>(link)}) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
        EXPECT_GT(label->sizeHint().width(), 0);
    }
    // The version is cut to at most 64 characters but is not escaped, so it begins with the raw
    // tags of the first two table levels.
    EXPECT_TRUE(appVersion->text().startsWith(QStringLiteral("<table><tr><td><table>")));
    EXPECT_LE(appVersion->text().size(), 64) << "the status bar keeps room for the others";
    EXPECT_EQ(dataVersion->text(), kZeroImage);
    EXPECT_EQ(link->text(), kBold);
    // The tool tip is rich text, so the URL's tags must appear there as entities; the next check
    // confirms that they do.
    EXPECT_FALSE(link->toolTip().contains(QStringLiteral("<table>")))
        << "the hover reads it literally";
    EXPECT_TRUE(link->toolTip().contains(QStringLiteral("&lt;table&gt;")));
}

TEST_F(CraftedTexts, AMissingDocumentsCraftedPathReadsLiterallyInItsBox)
{
    // A document path that does not exist, with nested tables, the /dev/zero image and a file link
    // built into its name; openBook must report it rather than render it.
    const QString path = dataDir() + QStringLiteral("/") + nestedTables(40, kZeroImage) +
                         QStringLiteral("<a href=\"file:///etc/passwd\">x</a>");
    form->openBook(nullptr, bookData(1, QStringLiteral("A")), path, 1);
    // boxes is the fixture's record of message boxes; exactly one is expected, in plain text,
    // holding the whole path and then the not-found notice.
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().first().format, Qt::PlainText);
    EXPECT_TRUE(boxes.texts().first().startsWith(dataDir() + QStringLiteral("/<table><tr><td>")));
    EXPECT_TRUE(boxes.texts().first().endsWith(QStringLiteral("不存在！")));
}

TEST_F(CraftedTexts, ALongNameIsCutInItsTabAndWholeInItsToolTip)
{
    // The name starts with a right-to-left override, then a CR LF pair, markup with an ampersand,
    // and 100,000 copies of U+6C34, so both escaping and length are tested at once.
    const QString name =
        QChar(0x202E) + QStringLiteral("fdp.exe\r\n<b>A&B</b>") + QString(100000, QChar(0x6C34));
    form->openBook(nullptr, bookData(1, name), sampleDocument(), 1);
    waitForDocuments();
    ASSERT_EQ(pageMain()->count(), 2);
    const QString caption = pageMain()->tabText(1);
    // In the caption the override becomes U+FFFD, CR and LF become their visible pictures U+240D
    // and U+240A, and & is doubled to && so the tab bar does not take it as a shortcut marker.
    EXPECT_TRUE(caption.startsWith(QString(QChar(0xFFFD)) + QStringLiteral("fdp.exe") +
                                   QChar(0x240D) + QChar(0x240A) + QStringLiteral("<b>A&&B</b>")))
        << caption.toStdString();
    // The caption is cut to 40 characters, so the tab stays narrower than half of the tab widget.
    EXPECT_LE(caption.size(), 40);
    EXPECT_LT(pageMain()->tabBar()->tabRect(1).width(), pageMain()->width() / 2)
        << "the tab leaves room for others";
    const QString tip = pageMain()->tabToolTip(1);
    // The tool tip keeps the whole name, HTML-escaped so the markup reads literally, and it runs
    // on into the first U+6C34 that the caption may have dropped.
    EXPECT_TRUE(tip.contains(QStringLiteral("fdp.exe") + QChar(0x240D) + QChar(0x240A) +
                             QStringLiteral("&lt;b&gt;A&amp;B&lt;/b&gt;") + QChar(0x6C34)))
        << tip.left(200).toStdString();
}

// The start page of an installation crafted to freeze the reader, read
// /dev/zero and show files of other folders.
class CraftedStartPage : public CraftedTexts
{
protected:
    // The crafted start page is written before CraftedTexts::SetUp, so it is already in place when
    // the fixture's window is built; the test below only waits for it to appear.
    void SetUp() override
    {
        // The page mixes an endless image, an image path that climbs out of the folder, and a file
        // link 40 tables deep.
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
    // The start page may load after construction, so the test polls until its document holds text.
    ASSERT_TRUE(waitFor([page] { return !page->document()->isEmpty(); }));
    EXPECT_EQ(page->rootDir(), install.path() + QStringLiteral("/splash"));
    const QString text = page->document()->toPlainText();
    // Instead of the crafted layout, the browser shows the page as text with its notice, and the
    // text from both the top and the deepest cell survives.
    EXPECT_TRUE(text.contains(QStringLiteral("此页面过于复杂"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("起始页")));
    EXPECT_TRUE(text.contains(QStringLiteral("深处")));
    EXPECT_GT(page->document()->size().height(), 0);
}

// A replacing standard named with 200,000 characters: its notice is cut,
// whole in its tool tip, and neither the bar nor the window grows with it.
TEST_F(CraftedTexts, AVeryLongNameInTheStandingBarDoesNotWidenTheWindow)
{
    // A standard is opened first, because the standing bar belongs to its BookTab.
    form->openBook(nullptr, bookData(1, QStringLiteral("A")), sampleDocument(), 1);
    waitForDocuments();
    auto *tab = qobject_cast<BookTab *>(pageMain()->currentWidget());
    ASSERT_NE(tab, nullptr);
    const QString name = QString(200000, QChar(0x6C34));
    const int widthBefore = form->width();
    // A single notice whose text wraps the 200,000-character name, paired with the value 7.
    tab->setStandingNotices(
        {{QStringLiteral("本标准已被《") + name + QStringLiteral("》替代"), 7}});
    QApplication::processEvents();
    auto *bar = tab->findChild<QFrame *>(QStringLiteral("standingBar"));
    ASSERT_NE(bar, nullptr);
    const QList<QLabel *> labels = bar->findChildren<QLabel *>();
    ASSERT_EQ(labels.size(), 1);
    // The label's text is cut to at most 200 characters but keeps the start of the name; the tool
    // tip still holds at least its first 200 characters.
    EXPECT_LE(labels.first()->text().size(), 200);
    EXPECT_TRUE(labels.first()->text().startsWith(QStringLiteral("本标准已被《水水")));
    EXPECT_TRUE(labels.first()->toolTip().contains(name.left(200)));
    // Neither the bar nor the window asks for more than 1200 pixels, and the window's width stays
    // the same as it was before the notice was set.
    EXPECT_LT(bar->minimumSizeHint().width(), 1200);
    EXPECT_LT(form->minimumSizeHint().width(), 1200);
    EXPECT_EQ(form->width(), widthBefore);
}

// An installation whose splash folder, help file, a document and a folder
// of documents are links to places outside it.
class LinkedOutInstallation : public CraftedTexts
{
protected:
    // Real files are placed in a second temporary folder, and the installation receives only links
    // that point to them.
    void SetUp() override
    {
        const QString out = outside.path();
        ASSERT_TRUE(QDir().mkpath(out + QStringLiteral("/splash")));
        ASSERT_TRUE(QDir().mkpath(out + QStringLiteral("/folder")));
        writeFile(out + QStringLiteral("/splash/index.html"), "<p>别处的起始页</p>");
        ASSERT_TRUE(QFile::copy(sampleDocument(), out + QStringLiteral("/b4.pdf")));
        ASSERT_TRUE(QFile::copy(sampleDocument(), out + QStringLiteral("/folder/b4.pdf")));
        ASSERT_TRUE(QFile::copy(sampleDir + QStringLiteral("/pelk.chm"),
                                out + QStringLiteral("/pelk.chm")));
        const QString in = install.path();
        ASSERT_TRUE(QDir().mkpath(in + QStringLiteral("/data/s")));
        // The splash folder, the help file, one document and a whole document folder are each
        // links that lead out of the installation.
        ASSERT_TRUE(QFile::link(out + QStringLiteral("/splash"), in + QStringLiteral("/splash")));
        ASSERT_TRUE(
            QFile::link(out + QStringLiteral("/pelk.chm"), in + QStringLiteral("/pelk.chm")));
        ASSERT_TRUE(
            QFile::link(out + QStringLiteral("/b4.pdf"), in + QStringLiteral("/data/s/b4.pdf")));
        ASSERT_TRUE(QFile::link(out + QStringLiteral("/folder"), in + QStringLiteral("/data/f")));
        // A link that stays inside is followed.
        ASSERT_TRUE(QFile::copy(sampleDocument(), in + QStringLiteral("/data/s/real.pdf")));
        // alias.pdf points to real.pdf inside the same data folder, which is the one link that
        // must still be followed.
        ASSERT_TRUE(QFile::link(in + QStringLiteral("/data/s/real.pdf"),
                                in + QStringLiteral("/data/s/alias.pdf")));
        // The links are made before the fixture's window starts, so the start page is already read
        // through the outside link.
        CraftedTexts::SetUp();
    }
    // A temporary folder that is deleted when the fixture ends.
    QTemporaryDir outside;
};

TEST_F(LinkedOutInstallation, DocumentsAndHelpOutsideAreRefusedByName)
{
    // Both refusal cases are covered: a file link at s/b4.pdf, and an ordinary name under the
    // linked folder f.
    for (const QString &name : {QStringLiteral("s/b4.pdf"), QStringLiteral("f/b4.pdf")}) {
        SCOPED_TRACE(name.toStdString());
        boxes.clear();
        const QString path = dataDir() + QLatin1Char('/') + name;
        // Each refusal must produce one box that names the path and the notice about leaving the
        // installation, and must open no tab beyond the start page.
        form->openBook(nullptr, bookData(1, QStringLiteral("A")), path, 1);
        ASSERT_EQ(boxes.texts().size(), 1);
        EXPECT_TRUE(boxes.texts().first().contains(path));
        EXPECT_TRUE(boxes.texts().first().contains(QStringLiteral("安装文件夹之外")));
        EXPECT_EQ(pageMain()->count(), 1) << "no tab is opened";
    }

    boxes.clear();
    // Help goes through the linked pelk.chm, so it is refused by name in a box and no HelpWindow
    // is created.
    form->showHelp();
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().first().contains(install.path() + QStringLiteral("/pelk.chm")));
    EXPECT_EQ(form->findChild<HelpWindow *>(), nullptr);

    boxes.clear();
    // The alias inside the installation opens without any box, which adds a second tab.
    form->openBook(nullptr, bookData(2, QStringLiteral("B")), dataDir() + "/s/alias.pdf", 1);
    waitForDocuments();
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(pageMain()->count(), 2) << "a link inside the installation is followed";
}

TEST_F(LinkedOutInstallation, ASplashFolderOutsideShowsNothingOfIt)
{
    auto *page = part<StartPageBrowser>("startPageBrowser");
    QApplication::processEvents();
    // The outside page's text never appears, and asking the browser to load the index through the
    // linked folder returns its cannot-display text instead.
    EXPECT_FALSE(page->document()->toPlainText().contains(QStringLiteral("别处的起始页")));
    EXPECT_TRUE(page->loadResource(QTextDocument::HtmlResource,
                                   QUrl::fromLocalFile(install.path() + "/splash/index.html"))
                    .toString()
                    .contains(QStringLiteral("无法显示")));
}

// --------------------------------------------------------- the start page

// A splash folder with an image inside, one beside it, links out of it, a
// device link, an over-large file and a sub-folder.
// The red picture of the fixtures, not the frame shown for a refused one.
bool isPicture(const QImage &image)
{
    // The fixtures' picture is exactly 8 by 8 pixels and red, so a refusal frame or an empty image
    // fails this test.
    return image.size() == QSize(8, 8) && image.pixelColor(0, 0) == QColor(Qt::red);
}

class StartPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Builds a red picture inside the splash folder, a second one beside it, a link from the
        // folder to the outside picture, a link inside the folder, and a link to /dev/zero; the
        // link results are not checked.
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
        // big.png is one byte past the resource limit, so it is refused for its size alone,
        // whatever its content.
        ASSERT_TRUE(big.resize(kMaxPageResourceBytes + 1));
        big.close();
        writeFile(splash() + QStringLiteral("/index.html"),
                  "<html><body><p>起始页</p><img src=\"inside.png\"></body></html>");
        writeFile(splash() + QStringLiteral("/sub/page.html"), "<p>子页</p>");
        // secret.html lies beside the splash folder, for the anchor test, which must never reach
        // it.
        writeFile(dir.filePath(QStringLiteral("secret.html")), "<p>别处的文件</p>");
        // The root folder is set before the source, so the first page and its resources are
        // already judged against it.
        browser.setRootDir(splash());
        browser.setSource(QUrl::fromLocalFile(splash() + QStringLiteral("/index.html")));
    }
    QString splash() const { return dir.filePath(QStringLiteral("splash")); }
    // Asks the document for an image resource by name, which goes through the browser's resource
    // loading; a refused or missing resource yields a null QImage.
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
    // Only the first three cases resolve inside the folder, because sub/.. cancels out and in.png
    // links back to inside.png; every climb, absolute path, link out, device, oversized file,
    // directory and qrc resource must fail.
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
    // The current directory is moved into the splash folder so that any fallback to loading by
    // bare name would find the files, and it is restored right after the grab.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(splash());
    writeFile(splash() + QStringLiteral("/climb.html"),
              "<p>图：<img src=\"../outside.png\"><img src=\"out.png\"></p>");
    browser.resize(400, 300);
    browser.show();
    browser.setSource(QUrl::fromLocalFile(splash() + QStringLiteral("/climb.html")));
    QApplication::processEvents();
    // The viewport is grabbed as drawn; climb.html holds no other red, so a single red pixel means
    // an outside picture was shown.
    const QImage shown = browser.viewport()->grab().toImage();
    QDir::setCurrent(previous);
    int red = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            red += shown.pixelColor(x, y) == QColor(Qt::red);
    EXPECT_EQ(red, 0) << "the picture outside the folder is shown";
}

// Counts exact red pixels; the SVG cases below paint a blue background, so any red must come from
// the content being tested.
int redPixels(const QImage &image)
{
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            red += image.pixelColor(x, y) == QColor(Qt::red);
    return red;
}

// A 16 by 16 SVG filled blue with inside appended, declaring the xlink namespace so xlink:href is
// parsed.
QByteArray svgShowing(const QByteArray &inside)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"16\" height=\"16\">"
           "<rect width=\"16\" height=\"16\" fill=\"#0000ff\"/>" +
           inside + "</svg>";
}

// An SVG whose only content is an image element covering it, pointing at href.
QByteArray svgImageOf(const QByteArray &href)
{
    return svgShowing("<image width=\"16\" height=\"16\" xlink:href=\"" + href + "\"/>");
}

// Qt's SVG reader opens the files an SVG names by itself, whatever its
// page's resources are allowed: an SVG on the page draws what it holds and
// nothing that lies elsewhere, by any kind of reference.
TEST_F(StartPage, AnSvgImageDrawsNoFileItNames)
{
    // A red PNG is encoded in memory, so one case can embed the picture as data instead of naming
    // a file.
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    const QByteArray outside = dir.filePath(QStringLiteral("outside.png")).toUtf8();
    // An SVG carried as a data URL that itself names the outside file; nesting it must not let the
    // reference through.
    const QByteArray nested = "data:image/svg+xml;base64," + svgImageOf(outside).toBase64();
    struct Case {
        const char *name;
        QByteArray svg;
        bool red; // the red picture drawn
    };
    // Red is drawn only in the last two cases, the embedded PNG and a use element pointing at the
    // SVG's own definition; every external reference, even to inside.png, must stay undrawn.
    const Case cases[] = {
        {"absolute path", svgImageOf(outside), false},
        {"file URL", svgImageOf("file://" + outside), false},
        {"climbing path", svgImageOf("../../../../../../../.." + outside), false},
        {"plain href", svgShowing("<image width=\"16\" height=\"16\" href=\"" + outside + "\"/>"),
         false},
        {"a device", svgImageOf("/dev/zero"), false},
        {"an SVG written in as data", svgImageOf(nested), false},
        {"a link inside the folder to a file outside", svgImageOf("out.png"), false},
        {"a picture inside the folder", svgImageOf("inside.png"), false},
        {"a style sheet imported", svgShowing("<style>@import url(\"" + outside + "\");</style>"),
         false},
        {"entities of the DTD",
         "<!DOCTYPE svg [<!ENTITY o SYSTEM \"" + outside + "\">]>" + svgImageOf("&o;"), false},
        {"a PNG written in as data", svgImageOf("data:image/png;base64," + png.toBase64()), true},
        {"a part of itself",
         svgShowing("<defs><rect id=\"r\" width=\"16\" height=\"16\" fill=\"#ff0000\"/></defs>"
                    "<use xlink:href=\"#r\"/>"),
         true},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each SVG is checked three ways: as resource bytes through pageResource, as a file the
        // page names, and as a data URL, and all three must agree.
        const QImage image = pageResource(QTextDocument::ImageResource, c.svg).value<QImage>();
        EXPECT_EQ(redPixels(image) > 0, c.red);
        // The same SVG as the page names it, and written into the page.
        const QString name = QStringLiteral("ext%1.svg").arg(index++);
        writeFile(splash() + QLatin1Char('/') + name, c.svg);
        EXPECT_EQ(redPixels(this->image(name)) > 0, c.red);
        const QString dataUrl =
            QStringLiteral("data:image/svg+xml;base64,") + QString::fromLatin1(c.svg.toBase64());
        EXPECT_EQ(redPixels(this->image(dataUrl)) > 0, c.red);
    }
}

// Forty small files of large pictures, each within the limit of one image:
// the page pays for all of them from one budget, and those past it are
// grey frames. A new page has a budget of its own.
TEST_F(StartPage, ThePicturesOfAPageShareOneBudget)
{
    // A solid-colour picture compresses to a small file, but each one decodes to 4000 × 4000 × 4 =
    // 64,000,000 bytes.
    QImage large(4000, 4000, QImage::Format_RGB32);
    large.fill(Qt::red);
    ASSERT_TRUE(large.save(splash() + QStringLiteral("/large0.png")));
    QByteArray page = "<html><body>";
    for (int i = 0; i < 40; ++i) {
        const QString name = QStringLiteral("large%1.png").arg(i);
        if (i > 0) {
            ASSERT_TRUE(QFile::copy(splash() + QStringLiteral("/large0.png"),
                                    splash() + QLatin1Char('/') + name));
        }
        page += "<img src=\"" + name.toUtf8() + "\">";
    }
    writeFile(splash() + QStringLiteral("/large.html"), page + "</body></html>");
    // The decoded size of one picture, in bytes, at four bytes per RGB32 pixel.
    const qint64 each = qint64(4000) * 4000 * 4;
    // The page is loaded twice, each time after visiting index.html, so the second count proves
    // that a new page starts with a fresh budget.
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        browser.setSource(QUrl::fromLocalFile(splash() + QStringLiteral("/index.html")));
        browser.setSource(QUrl::fromLocalFile(splash() + QStringLiteral("/large.html")));
        int decoded = 0;
        for (int i = 0; i < 40; ++i) {
            const QImage shown = image(QStringLiteral("large%1.png").arg(i));
            decoded += shown.size() == QSize(4000, 4000);
            // Each picture is either decoded whole or replaced by the 16 by 16 frame, never shown
            // in part.
            EXPECT_TRUE(shown.size() == QSize(4000, 4000) || shown.size() == QSize(16, 16));
        }
        // The count is the integer quotient of the page budget by 64,000,000, so the pictures left
        // after the budget runs out are frames.
        EXPECT_EQ(decoded, int(ImageBudget::kPageBytes / each));
    }
}

TEST_F(StartPage, APageBeyondTheLimitsIsShownAsItsText)
{
    // deep.html nests 40 levels with an endless image inside, while tables.html nests only 4 and
    // must render normally.
    writeFile(splash() + QStringLiteral("/deep.html"),
              nestedTables(40, QStringLiteral("深处") + kZeroImage).toUtf8());
    writeFile(splash() + QStringLiteral("/tables.html"),
              nestedTables(4, QStringLiteral("四层")).toUtf8());
    browser.resize(600, 400);
    browser.show(); // laid out as the reader lays it out
    browser.setSource(QUrl::fromLocalFile(splash() + QStringLiteral("/deep.html")));
    QApplication::processEvents();
    // The deep page becomes text with the notice, keeps its inner words, and still has a height.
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
        // Emitting anchorClicked directly runs the browser's handling without a click; only the
        // http and https entries may be recorded.
        emit browser.anchorClicked(QUrl(QString::fromUtf8(link.url)));
        if (link.reachesDesktop)
            expected.append(QString::fromUtf8(link.url));
    }
    EXPECT_EQ(desktop.urls, expected);
    // None of these URLs navigates the browser, so the start page's text remains.
    EXPECT_TRUE(browser.toPlainText().contains(QStringLiteral("起始页")));

    // A relative link that climbs out is not followed, while one into the sub-folder is.
    emit browser.anchorClicked(QUrl(QStringLiteral("../secret.html")));
    EXPECT_FALSE(browser.toPlainText().contains(QStringLiteral("别处的文件")));
    emit browser.anchorClicked(QUrl(QStringLiteral("sub/page.html")));
    EXPECT_TRUE(browser.toPlainText().contains(QStringLiteral("子页")));
}

TEST_F(StartPage, TitleToolTipsReadLiterally)
{
    // The title attribute parses to bold markup, so the tool tip is correct only if it shows that
    // markup as entities.
    writeFile(splash() + QStringLiteral("/tip.html"),
              "<p><span title=\"&lt;b&gt;粗&lt;/b&gt;\">提示提示提示提示</span></p>");
    browser.setSource(QUrl::fromLocalFile(splash() + QStringLiteral("/tip.html")));
    browser.resize(400, 300);
    browser.show();
    QTextCursor cursor(browser.document());
    // Position 2 lies within the span, and the centre of its cursor rectangle is where the
    // tool-tip event is sent.
    cursor.setPosition(2);
    const QPoint at = browser.cursorRect(cursor).center();
    QHelpEvent tip(QEvent::ToolTip, at, browser.viewport()->mapToGlobal(at));
    QApplication::sendEvent(browser.viewport(), &tip);
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("&lt;b&gt;粗&lt;/b&gt;")))
        << QToolTip::text().toStdString();
    // The tip is hidden, so it does not linger into later tests that read QToolTip::text.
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
    // The same URLs as the browsers, clicked through the label; only web addresses reach the
    // recorder.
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
        // The help browser applies the same link rule as the start page, without any help file
        // loaded.
        emit browser.anchorClicked(QUrl(QString::fromUtf8(link.url)));
        if (link.reachesDesktop)
            expected.append(QString::fromUtf8(link.url));
    }
    EXPECT_EQ(desktop.urls, expected);
    // Neither an outside file nor /dev/zero may be returned as the red picture.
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
    // A minimal project for the help compiler whose default topic is the crafted start.htm.
    writeFile(src + QStringLiteral("/crafted.hhp"),
              "[OPTIONS]\nCompiled file=crafted.chm\nDefault topic=start.htm\nTitle=帮助\n\n"
              "[FILES]\nstart.htm\n");
    QProcess chmcmd;
    chmcmd.setWorkingDirectory(src);
    // PELK_CHMCMD names the help compiler; its run is given up to 60 seconds, and the assertion
    // below stops the test if no file was produced.
    chmcmd.start(QStringLiteral(PELK_CHMCMD), {QStringLiteral("crafted.hhp")});
    chmcmd.waitForFinished(60000);
    const QString file = src + QStringLiteral("/crafted.chm");
    ASSERT_TRUE(QFile::exists(file)) << "chmcmd did not compile the test help file";

    // The window opens the crafted file and shows its first page as text with the notice.
    HelpWindow help(file);
    help.resize(800, 600);
    help.show();
    QApplication::processEvents();
    const QString text = help.browser()->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("此页面过于复杂"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("帮助深处")));
}

} // namespace
