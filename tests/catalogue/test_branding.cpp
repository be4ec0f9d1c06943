/*
 * Tests the branding file fibr.dll through four layers. splitBrandingItems cuts the deciphered GBK
 * text into items. readBrandingFile and brandingTexts map those items onto named texts. The pelk
 * tool's branding command prints every item. prepareStartup reads the settings and branding,
 * titles the application, and stops with a message naming any missing or oversized file. The
 * fixture writes the settings and the enciphered branding file into a temporary directory.
 */
#include "catalogue/Branding.h"
#include "app/Startup.h"
#include "platform/Gbk.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Each item is built from a C string, so it ends at its first zero byte; embedded zero bytes only
// appear through QByteArray's length constructor.
QList<QByteArray> items(std::initializer_list<const char *> list)
{
    QList<QByteArray> result;
    for (const char *item : list)
        result.append(QByteArray(item));
    return result;
}

// The cases trace the splitting rules. Whitespace and control characters separate items. A quote
// opens a quoted item only at the start of one, and "" inside it stands for a single quote. For
// example, "a b"c gives "a b" and then c. The zero-byte case passes length 7, so the bytes after
// the zero really reach the splitter, which must ignore them.
TEST(BrandingItems, AreCutByTheFourRules)
{
    const struct {
        const char *name;
        QByteArray plain;
        QList<QByteArray> expected;
    } cases[] = {
        {"blank line and inner space", "A\r\nB\r\n\r\nC D", items({"A", "B", "C", "D"})},
        {"quoted title, empty item, plain item", "\"PELK Reader 2\"\r\n\"\"\r\nX",
         items({"PELK Reader 2", "", "X"})},
        {"separators at both ends", " \t\nA\n\n", items({"A"})},
        {"control characters separate",
         "A\x01"
         "B\x1f"
         "C",
         items({"A", "B", "C"})},
        {"doubled quote inside quotes", "\"say \"\"hi\"\"\"", items({"say \"hi\""})},
        {"quote not at the start is ordinary", "ab\"c d\"", items({"ab\"c", "d\""})},
        {"text after a closing quote starts an item", "\"a b\"c", items({"a b", "c"})},
        {"unclosed quote runs to the end", "\"a b", items({"a b"})},
        {"zero byte ends the text", QByteArray("A B\0C D", 7), items({"A", "B"})},
        {"empty text", "", {}},
        {"only separators", " \r\n ", {}},
    };
    // Each failure names its case, since all of them share one assertion.
    for (const auto &c : cases)
        EXPECT_EQ(splitBrandingItems(c.plain), c.expected) << c.name;
}

TEST(BrandingItems, GbkCharactersAreSteppedOverWhole)
{
    // "版" is B0 E6 and "本" is B1 BE; a quoted item keeps its GBK text whole.
    const QByteArray plain = encodeGbk(QStringLiteral("\"主程序 版本\" 数据版本：2008"));
    // Splitting on a space or quote byte must skip the second byte of a two-byte GBK character
    // rather than test it as a separator.
    const QList<QByteArray> cut = splitBrandingItems(plain);
    ASSERT_EQ(cut.size(), 2);
    EXPECT_EQ(decodeGbk(cut[0]), QStringLiteral("主程序 版本"));
    EXPECT_EQ(decodeGbk(cut[1]), QStringLiteral("数据版本：2008"));
    // A lead byte left alone at the very end stays part of its item.
    EXPECT_EQ(splitBrandingItems(QByteArray("AB\xB0")), items({"AB\xB0"}));
}

// install writes the settings and the enciphered branding text and returns the directory; the
// QTemporaryDir removes everything when the test ends.
class BrandingFile : public ::testing::Test
{
protected:
    QString install(const QByteArray &plain)
    {
        writeTestSettings(dir.path());
        writeFile(dir.filePath(QStringLiteral("fibr.dll")), encipher(plain));
        return dir.path();
    }
    QTemporaryDir dir;
};

// Quoted items keep their inner spaces. brandingTexts maps the first five items in order onto
// title, appVersion, dataVersion, linkText and linkUrl, and ignores the items 6 and 7. The size
// check keeps the plain text off a whole number of eight-byte blocks, so the cipher's tail path
// runs.
TEST_F(BrandingFile, SevenItemsGiveFiveTexts)
{
    // 45 bytes: five DES blocks and a tail of 5 inverted bytes.
    const QByteArray plain = encodeGbk(QStringLiteral(
        "标准阅读器 \" 主程序版本：1.0 \" \" 数据版本：2026 \" 官网 https://x.example 6 7"));
    ASSERT_NE(plain.size() % 8, 0);
    const QString path = install(plain) + QStringLiteral("/fibr.dll");
    const QStringList all = readBrandingFile(path, testDocumentKey());
    ASSERT_EQ(all.size(), 7);
    const BrandingTexts texts = brandingTexts(all);
    EXPECT_EQ(texts.title, QStringLiteral("标准阅读器"));
    EXPECT_EQ(texts.appVersion, QStringLiteral(" 主程序版本：1.0 "));
    EXPECT_EQ(texts.dataVersion, QStringLiteral(" 数据版本：2026 "));
    EXPECT_EQ(texts.linkText, QStringLiteral("官网"));
    EXPECT_EQ(texts.linkUrl, QStringLiteral("https://x.example"));
}

// The tool prints one line per item, all seven of them, with an empty line for the empty quoted
// item.
TEST_F(BrandingFile, ThroughPelkToolEveryItemIsPrinted)
{
    const QString path = install(encodeGbk(QStringLiteral("\"规范 阅读\"\r\n\"\"\r\nX 4 5 6 七"))) +
                         QStringLiteral("/fibr.dll");
    const ToolResult result =
        runTool({QStringLiteral("--conf"), dir.filePath(QStringLiteral("pelk.conf")),
                 QStringLiteral("branding"), path});
    EXPECT_EQ(result.exitCode, 0) << result.err.constData();
    EXPECT_EQ(QString::fromUtf8(result.out), QStringLiteral("规范 阅读\n\nX\n4\n5\n6\n七\n"));
}

// A missing file gives exit code 1 and an error naming the path, with nothing on standard output.
TEST_F(BrandingFile, PelkToolNamesAMissingFile)
{
    writeTestSettings(dir.path());
    const QString missing = dir.filePath(QStringLiteral("fibr.dll"));
    const ToolResult result =
        runTool({QStringLiteral("--conf"), dir.filePath(QStringLiteral("pelk.conf")),
                 QStringLiteral("branding"), missing});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(
        QString::fromUtf8(result.err).contains(QStringLiteral("Cannot open file ") + missing))
        << result.err.constData();
    EXPECT_TRUE(result.out.isEmpty());
}

// Start-up titles the application with the first item of the branding file.
class Startup : public BrandingFile
{
protected:
    // The display name is process-wide. Resetting it before each test means a title seen
    // afterwards can only come from that test's start-up.
    void SetUp() override { QGuiApplication::setApplicationDisplayName(QStringLiteral("default")); }
};

// Items: the quoted title, an empty quoted item and X. So appVersion is empty and dataVersion is
// X. The document key comes from the settings that writeTestSettings wrote.
TEST_F(Startup, TitlesTheApplicationWithTheFirstItem)
{
    const QString dirPath = install(encodeGbk(QStringLiteral("\"PELK 规范阅读\"\n\"\"\nX")));
    const StartupState state = prepareStartup(dirPath);
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("PELK 规范阅读"));
    EXPECT_EQ(state.branding.appVersion, QString());
    EXPECT_EQ(state.branding.dataVersion, QStringLiteral("X"));
    EXPECT_EQ(state.keys.documentKey, testDocumentKey());
}

// An empty file yields no items, so prepareStartup leaves the title as it was and all texts empty.
TEST_F(Startup, AnEmptyBrandingFileKeepsTheDefaultTitle)
{
    const StartupState state = prepareStartup(install(QByteArray()));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("default"));
    EXPECT_TRUE(state.branding.title.isEmpty());
    EXPECT_TRUE(state.branding.linkUrl.isEmpty());
}

// The settings exist, so the error can only come from the absent branding file; the message must
// match the whole text exactly.
TEST_F(Startup, AMissingBrandingFileStopsStartUpNamingThePath)
{
    writeTestSettings(dir.path());
    try {
        prepareStartup(dir.path());
        FAIL() << "start-up went on without fibr.dll";
    } catch (const std::exception &error) {
        EXPECT_EQ(QString::fromUtf8(error.what()),
                  QStringLiteral("Cannot open file ") + dir.filePath(QStringLiteral("fibr.dll")));
    }
}

// The file holds five short texts: a large one (here sparse, 3 GiB, far
// beyond what the file cipher takes whole) is refused before it is read.
TEST_F(Startup, AHugeBrandingFileStopsStartUpNamingItsSize)
{
    writeTestSettings(dir.path());
    const QString file = dir.filePath(QStringLiteral("fibr.dll"));
    // qint64(3) << 30 is 3 221 225 472 bytes. Being sparse, the file takes almost no disk, yet its
    // size must be refused before any read.
    writeSparseFile(file, qint64(3) << 30);
    try {
        prepareStartup(dir.path());
        FAIL() << "start-up went on with a 3 GiB branding file";
    } catch (const std::exception &error) {
        const QString message = QString::fromUtf8(error.what());
        EXPECT_TRUE(message.contains(file) && message.contains(QStringLiteral("too large")))
            << message.toStdString();
    }
}

TEST_F(Startup, AMissingSettingsFileStopsStartUpNamingIt)
{
    // Here the branding file is valid and the settings are absent, so the error must name
    // pelk.conf.
    writeFile(dir.filePath(QStringLiteral("fibr.dll")), encipher("A"));
    try {
        prepareStartup(dir.path());
        FAIL() << "start-up went on without pelk.conf";
    } catch (const std::exception &error) {
        EXPECT_TRUE(
            QString::fromUtf8(error.what()).contains(dir.filePath(QStringLiteral("pelk.conf"))));
    }
}

} // namespace
