/*
 * Tests the platform helpers against small inputs and temporary files. The helpers covered read
 * the installation keys from a settings file and refuse bad ones with a message naming the file
 * and the key. They turn stored catalogue paths into paths below the data folder, find files whose
 * letter case differs and keep reads inside the installation's real folder even through links.
 * They also convert GBK, trim and split typed text, and make stored texts safe to show in labels,
 * tab captions and tool tips.
 */
#include "platform/Blanks.h"
#include "platform/Gbk.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/ShownText.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// One parameter of the settings test; its name becomes the case's suffix through the lambda at the
// end of the instantiation, for example
// SettingsFile.IsReadOrRefusedNamingFileAndKey/short_document_key.
struct SettingsCase {
    const char *name;
    QByteArray content;
    const char *messagePart; // empty: the file is valid
};

class SettingsFile : public ::testing::TestWithParam<SettingsCase>
{
};

// Each case writes its content to a fresh pelk.conf in a temporary folder; a valid one must yield
// the test keys, a bad one must throw SettingsError whose message holds both the full path and the
// expected key name.
TEST_P(SettingsFile, IsReadOrRefusedNamingFileAndKey)
{
    QTemporaryDir dir;
    const QString conf = dir.filePath(QStringLiteral("pelk.conf"));
    writeFile(conf, GetParam().content);
    const QString expected = QString::fromUtf8(GetParam().messagePart);
    // Both valid cases expect the same testDocumentKey, so lower- and upper-case hex digits must
    // read as the same key.
    if (expected.isEmpty()) {
        const InstallKeys keys = readInstallKeys(conf);
        EXPECT_EQ(keys.documentKey, testDocumentKey());
        EXPECT_EQ(keys.cataloguePassword, testCataloguePassword());
        return;
    }
    try {
        readInstallKeys(conf);
        // Any exception other than SettingsError escapes the catch below and fails the test
        // through gtest.
        FAIL() << "accepted a bad settings file";
    } catch (const SettingsError &error) {
        const QString message = QString::fromUtf8(error.what());
        EXPECT_TRUE(message.contains(conf)) << error.what();
        EXPECT_TRUE(message.contains(expected)) << error.what();
    }
}

// The refused keys differ from the valid one by a single change: fifteen hex digits instead of
// sixteen, or a last pair that is not hex; the password is refused both when absent and when set
// to nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFile,
    ::testing::Values(SettingsCase{"valid",
                                   "[keys]\ndocument_key=5c19e07a33b4d28f\n"
                                   "catalogue_password=\"Qx7Lm2Tz9Wd4Kp#5\"\n",
                                   ""},
                      SettingsCase{"upper_case_hex",
                                   "[keys]\ndocument_key=5C19E07A33B4D28F\n"
                                   "catalogue_password=\"Qx7Lm2Tz9Wd4Kp#5\"\n",
                                   ""},
                      SettingsCase{"no_document_key", "[keys]\ncatalogue_password=\"abc\"\n",
                                   "document_key"},
                      SettingsCase{"short_document_key",
                                   "[keys]\ndocument_key=5c19e07a33b4d28\ncatalogue_password=x\n",
                                   "document_key"},
                      SettingsCase{"non_hex_document_key",
                                   "[keys]\ndocument_key=5c19e07a33b4d2zz\ncatalogue_password=x\n",
                                   "document_key"},
                      SettingsCase{"no_password", "[keys]\ndocument_key=5c19e07a33b4d28f\n",
                                   "catalogue_password"},
                      SettingsCase{"empty_password",
                                   "[keys]\ndocument_key=5c19e07a33b4d28f\ncatalogue_password=\n",
                                   "catalogue_password"}),
    [](const auto &info) { return std::string(info.param.name); });

// The folder exists but no file is written into it, and the error must still name the full path.
TEST(SettingsFile, MissingFileIsNamed)
{
    QTemporaryDir dir;
    const QString conf = dir.filePath(QStringLiteral("pelk.conf"));
    try {
        readInstallKeys(conf);
        FAIL() << "accepted a missing settings file";
    } catch (const SettingsError &error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(conf)) << error.what();
    }
}

// Reads the settings file that settingsFileIn locates in the folder given by the PELK_BIN_DIR
// macro, and expects the same keys as the valid cases.
TEST(SettingsFile, TheBuiltInstallationCarriesTheKeys)
{
    const InstallKeys keys = readInstallKeys(settingsFileIn(QStringLiteral(PELK_BIN_DIR)));
    EXPECT_EQ(keys.documentKey, testDocumentKey());
    EXPECT_EQ(keys.cataloguePassword, testCataloguePassword());
}

// Backslashes count as separators and a leading separator means the data folder, so "\a\..\b.pdf"
// resolves to data/b.pdf. Anything that climbs above data, a drive-letter path, an empty path and
// the data folder itself ("\" and "\..") gives no value.
TEST(StoredPath, StaysInsideTheDataDirectory)
{
    const QString data = QStringLiteral("/opt/pelk/data");
    const struct {
        const char *stored;
        const char *expected; // nullptr: refused
    } cases[] = {
        {"\\books\\GB50010.pdf", "/opt/pelk/data/books/GB50010.pdf"},
        {"\\a\\..\\b.pdf", "/opt/pelk/data/b.pdf"},
        {"books/c.pdf", "/opt/pelk/data/books/c.pdf"},
        {"\\..\\fibr.dll", nullptr},
        {"\\books\\..\\..\\..\\etc\\passwd", nullptr},
        {"C:\\Windows\\x.pdf", nullptr},
        {"", nullptr},
        {"\\", nullptr},
        {"\\..", nullptr},
    };
    for (const auto &c : cases) {
        const auto resolved = resolveStoredPath(data, QString::fromUtf8(c.stored));
        if (c.expected) {
            ASSERT_TRUE(resolved.has_value()) << c.stored;
            EXPECT_EQ(resolved->toStdString(), c.expected) << c.stored;
        } else {
            // gtest streams the message only when the expectation fails, so the dereference
            // happens only when a value is present.
            EXPECT_FALSE(resolved.has_value()) << c.stored << " -> " << resolved->toStdString();
        }
    }
}

// Files copied from Windows keep the letter case they had there, which the
// catalogue's stored paths need not share.
TEST(StoredPath, FindsAFileThatDiffersOnlyInLetterCase)
{
    // The layout has a mixed-case folder chain, two files in one folder that differ only in letter
    // case, and a folder beside data that must never be reached.
    QTemporaryDir dir;
    const QString data = dir.path() + QStringLiteral("/data");
    QDir().mkpath(data + QStringLiteral("/Books/GB"));
    QDir().mkpath(dir.path() + QStringLiteral("/Other"));
    writeFile(data + QStringLiteral("/Books/GB/GB50010.PDF"), "x");
    writeFile(data + QStringLiteral("/Books/exact.pdf"), "x");
    writeFile(data + QStringLiteral("/Books/EXACT.pdf"), "x");
    writeFile(dir.path() + QStringLiteral("/Other/a.pdf"), "x");
    const struct {
        const char *path;     // below the temporary directory
        const char *expected; // nullptr: nothing found
    } cases[] = {
        {"/data/books/gb/gb50010.pdf", "/data/Books/GB/GB50010.PDF"},
        {"/data/Books/GB/GB50010.PDF", "/data/Books/GB/GB50010.PDF"},
        {"/data/books/exact.pdf", "/data/Books/exact.pdf"},
        {"/data/BOOKS/EXACT.pdf", "/data/Books/EXACT.pdf"},
        {"/data/books/gb/missing.pdf", nullptr},
        {"/data/books/gb", nullptr},
        {"/other/a.pdf", nullptr},
        {"/DATA/Books/exact.pdf", nullptr},
    };
    for (const auto &c : cases) {
        // The cases show that an exact spelling wins over a case-insensitive one (exact.pdf and
        // EXACT.pdf each find themselves), that a folder is not a file and that only the part
        // below data is matched without case, so "/DATA/..." finds nothing.
        const auto found = findFileIgnoringCase(data, dir.path() + QString::fromUtf8(c.path));
        if (c.expected) {
            ASSERT_TRUE(found.has_value()) << c.path;
            EXPECT_EQ(*found, dir.path() + QString::fromUtf8(c.expected)) << c.path;
        } else {
            EXPECT_FALSE(found.has_value()) << c.path << " -> " << found->toStdString();
        }
    }
}

// Links inside an installation may lead anywhere; a read is kept to the
// installation's real folder, also when the installation is itself reached
// through a link.
TEST(StoredPath, TheRealPlaceOfAFileMustLieInsideTheInstallation)
{
    // Builds an installation with one real file, folders and a file outside it, and links: a file
    // link and a folder link leading out, an alias leading to a file inside, and a link to the
    // whole installation.
    QTemporaryDir dir;
    const QString root = dir.path();
    QDir().mkpath(root + QStringLiteral("/install/data/s"));
    QDir().mkpath(root + QStringLiteral("/elsewhere/folder"));
    writeFile(root + QStringLiteral("/install/data/s/real.pdf"), "x");
    writeFile(root + QStringLiteral("/elsewhere/b4.pdf"), "x");
    writeFile(root + QStringLiteral("/elsewhere/folder/b4.pdf"), "x");
    // The sibling's path starts with the same characters as the installation folder, so it is
    // refused only if containment is checked by whole path components.
    writeFile(root + QStringLiteral("/install-sibling.pdf"), "x");
    // QFile::link takes the target first and the new link's name second.
    QFile::link(root + QStringLiteral("/elsewhere/b4.pdf"),
                root + QStringLiteral("/install/data/s/b4.pdf"));
    QFile::link(root + QStringLiteral("/elsewhere/folder"),
                root + QStringLiteral("/install/data/f"));
    QFile::link(root + QStringLiteral("/install/data/s/real.pdf"),
                root + QStringLiteral("/install/data/alias.pdf"));
    QFile::link(root + QStringLiteral("/install"), root + QStringLiteral("/linked-install"));
    const struct {
        const char *install;
        const char *path;
        const char *real; // nullptr: refused
    } cases[] = {
        {"/install", "/install/data/s/real.pdf", "/install/data/s/real.pdf"},
        {"/install", "/install/data/alias.pdf", "/install/data/s/real.pdf"},
        {"/install", "/install/data/s/../s/real.pdf", "/install/data/s/real.pdf"},
        {"/linked-install", "/linked-install/data/s/real.pdf", "/install/data/s/real.pdf"},
        {"/install", "/install/data/s/b4.pdf", nullptr},
        {"/install", "/install/data/f/b4.pdf", nullptr},
        {"/install", "/install/data/../../elsewhere/b4.pdf", nullptr},
        {"/install", "/install-sibling.pdf", nullptr},
        {"/install", "/install/data/s/missing.pdf", nullptr},
    };
    for (const auto &c : cases) {
        const auto real =
            realPathInside(root + QString::fromUtf8(c.install), root + QString::fromUtf8(c.path));
        // A missing file has no real place and is refused; an accepted path is reported at its
        // real place, so the alias yields real.pdf and /linked-install yields /install.
        if (c.real)
            EXPECT_EQ(real.value_or(QString()),
                      QFileInfo(root).canonicalFilePath() + QString::fromUtf8(c.real))
                << c.path;
        else
            EXPECT_FALSE(real.has_value()) << c.path;
    }
    // The message must begin with the refused path followed by a space.
    EXPECT_TRUE(outsideInstallationMessage(QStringLiteral("/i/data/s/b4.pdf"))
                    .startsWith(QStringLiteral("/i/data/s/b4.pdf ")));
}

// A byte that cannot be decoded becomes U+FFFD and its neighbours survive; a character outside
// GBK, here a surrogate pair, encodes as a single "?" rather than one per code unit.
TEST(Gbk, RoundTripsChineseAndMarksBadBytes)
{
    const QString text = QStringLiteral("主程序版本：2008.11.6 混凝土结构");
    const QByteArray gbk = encodeGbk(text);
    EXPECT_EQ(gbk.left(2), QByteArray("\xD6\xF7")); // 主
    EXPECT_EQ(decodeGbk(gbk), text);
    // The literal is split after \xFF because otherwise the hex escape would take in the following
    // B.
    EXPECT_EQ(decodeGbk(QByteArray("A\xFF"
                                   "B")),
              QStringLiteral("A\uFFFDB"));
    EXPECT_EQ(encodeGbk(QStringLiteral("a\U0001F600b")), QByteArray("a?b"));
}

// What a user typed: spaces and control characters at either end go, the
// ideographic space a Chinese input method types stays.
TEST(TypedText, TrimsSpacesAndControlCharactersOnly)
{
    // Leading \x01, tab and space and trailing CR, LF and space go, while the inner space stays; a
    // leading U+3000 is kept, and text made only of blanks trims to empty.
    const QString ideographicSpace(QChar(0x3000));
    EXPECT_EQ(trimBlanks(QStringLiteral("\x01\t 混 凝\r\n ")), QStringLiteral("混 凝"));
    EXPECT_EQ(trimBlanks(ideographicSpace + "混"), ideographicSpace + "混");
    EXPECT_EQ(trimBlanks(QStringLiteral(" \t ")), QString());
}

// The one word splitter of the catalogue search and the viewer's marks:
// spaces, control characters and the ideographic space separate words; a
// run of them is one separator; repeats stay.
TEST(TypedText, WordsAreTheRunsBetweenBlanks)
{
    // Empty or blank-only text gives no words and a trailing blank gives no empty word; two U+3000
    // in a row act as one separator, the repeated 焊缝 is kept twice, and the no-break space U+00A0
    // is not a separator, so it stays part of its word.
    const QString ideographic(QChar(0x3000));
    struct Case {
        QString text;
        QStringList words;
    };
    const Case cases[] = {
        {QString(), {}},
        {QStringLiteral(" \t "), {}},
        {QStringLiteral("混凝土"), {QStringLiteral("混凝土")}},
        {QStringLiteral("混凝土 钢筋 "), {QStringLiteral("混凝土"), QStringLiteral("钢筋")}},
        {ideographic + "坡口" + ideographic + ideographic + "熔深",
         {QStringLiteral("坡口"), QStringLiteral("熔深")}},
        {QStringLiteral("\t焊缝\r\n焊缝 "), {QStringLiteral("焊缝"), QStringLiteral("焊缝")}},
        {QString(QChar(0x00A0)) + "a", {QString(QChar(0x00A0)) + "a"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(splitAtBlanks(c.text), c.words) << c.text.toStdString();
}

// The installation's texts as shown: what would change how a text reads
// (line breaks, control characters, direction overrides and isolates) is
// made visible; everything else stays as stored, markup included.
TEST(ShownText, ControlsAndDirectionMarksBecomeVisible)
{
    // Tags and & pass unchanged. The direction overrides, isolates and marks become U+FFFD. CR and
    // LF become U+240D and U+240A, so a forged line such as "【规范编号】" stays on the same line. NUL,
    // tab and DEL become the control pictures U+2400, U+2409 and U+2421, the C1 controls U+0085
    // and U+009B become U+FFFD, and the ideographic space in the last case stays.
    const QString replacement(QChar(0xFFFD));
    struct Case {
        QString stored;
        QString shown;
    };
    const Case cases[] = {
        {QStringLiteral("<b>粗</b> & <table>"), QStringLiteral("<b>粗</b> & <table>")},
        {QString(QChar(0x202E)) + "fdp.exe", replacement + "fdp.exe"},
        {QString(QChar(0x2067)) + "a" + QChar(0x2069) + QChar(0x200F) + QChar(0x061C),
         replacement + "a" + replacement + replacement + replacement},
        {QStringLiteral("甲\r\n【规范编号】：伪造"), QStringLiteral("甲") + QChar(0x240D) +
                                                         QChar(0x240A) +
                                                         QStringLiteral("【规范编号】：伪造")},
        {QString(QChar(0)) + "\t" + QChar(0x7F) + QChar(0x85) + QChar(0x9B),
         QString(QChar(0x2400)) + QChar(0x2409) + QChar(0x2421) + replacement + replacement},
        {QStringLiteral("混凝土 GB 50010　2010"), QStringLiteral("混凝土 GB 50010　2010")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shownText(c.stored), c.shown) << c.stored.toStdString();
}

// The limit counts UTF-16 units with the ellipsis included, so "abcd" with 3 gives "ab…".
TEST(ShownText, LongTextsAreCutWithAnEllipsisNeverInsideAPair)
{
    const QString ellipsis(QChar(0x2026));
    EXPECT_EQ(shortenedText(QStringLiteral("abc"), 3), QStringLiteral("abc"));
    EXPECT_EQ(shortenedText(QStringLiteral("abcd"), 3), QStringLiteral("ab") + ellipsis);
    const QString pairs = QString::fromUcs4(U"\U00020000\U00020001\U00020002");
    // Three supplementary characters take six units; with a limit of 4 a cut after three units
    // would split the second pair, so only the first pair and the ellipsis remain, three units in
    // all.
    EXPECT_EQ(shortenedText(pairs, 4), pairs.left(2) + ellipsis) << "the pair is not split";
    EXPECT_EQ(shortenedText(QString(100000, QLatin1Char('\n')), 5).size(), 5);

    // The & is doubled so that Qt takes no mnemonic from the caption, and the 100003-character
    // input ends at 40 units or fewer with an ellipsis.
    const QString caption = tabCaption(QStringLiteral("A&B") + QString(100000, QLatin1Char('x')));
    EXPECT_TRUE(caption.startsWith(QStringLiteral("A&&Bx"))) << "no mnemonic";
    EXPECT_LE(caption.size(), 40);
    EXPECT_TRUE(caption.endsWith(ellipsis));
}

TEST(ShownText, AToolTipReadsLiterally)
{
    // Tags come back as entities, so Qt cannot treat the tip as rich text, and the CR is shown as
    // U+240D.
    const QString tip = plainToolTip(QStringLiteral("<table><tr><td>x</td></tr></table>\r\n"));
    EXPECT_FALSE(tip.contains(QStringLiteral("<table>")));
    EXPECT_TRUE(tip.contains(QStringLiteral("&lt;table&gt;&lt;tr&gt;")));
    EXPECT_TRUE(tip.contains(QChar(0x240D)));
    // Each '<' grows to four characters when escaped, yet the result stays at 5000 or fewer.
    EXPECT_LE(plainToolTip(QString(100000, QLatin1Char('<'))).size(), 5000);
    EXPECT_EQ(plainToolTip(QString()), QString());

    // A note keeps its lines, each read literally, and stays bounded.
    const QString note = plainToolTipLines(QStringLiteral("核对 <b>S-12</b>\n第二行"));
    // A newline becomes <br> only after each line is escaped, so the note's own <b> is shown
    // literally.
    EXPECT_TRUE(note.contains(QStringLiteral("核对 &lt;b&gt;S-12&lt;/b&gt;<br>第二行")))
        << note.toStdString();
    EXPECT_LE(plainToolTipLines(QString(100000, QLatin1Char('\n'))).size(), 5000);
}

} // namespace
