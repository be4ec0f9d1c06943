// pelk-tool encipher / decipher against an independent DES-ECB: the openssl
// command, with the tail bytes inverted by hand.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <ostream>
#include <random>
#include <sys/resource.h>

namespace
{

// The document key in hex, written into the settings and passed to openssl -K, so both sides
// encipher with the same key.
const char kDocumentKeyHex[] = "5c19e07a33b4d28f";

struct ToolRun {
    int exitCode = -1;
    QByteArray standardError;
};

// dataLimit: the child's RLIMIT_DATA in bytes (its heap and private
// mappings), or 0 for none.
ToolRun run(const QString &program, const QStringList &args, rlim_t dataLimit = 0)
{
    QProcess process;
    if (dataLimit)
        process.setChildProcessModifier([dataLimit] {
            // Soft and hard limits alike, so the child cannot raise it.
            const rlimit limit{dataLimit, dataLimit};
            setrlimit(RLIMIT_DATA, &limit);
        });
    process.start(program, args);
    const bool finished = process.waitForFinished(120000);
    // EXPECT, not ASSERT: a timeout is a failure, but the caller still gets the exit code and the
    // error text.
    EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit)
        << program.toStdString() << " did not finish";
    return {process.exitCode(), process.readAllStandardError()};
}

QByteArray randomBytes(qsizetype size, std::uint32_t seed)
{
    // Seeded, so the same seed gives the same bytes on every run; char() keeps each number's low
    // byte.
    std::mt19937 generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(generator());
    return bytes;
}

// The ASSERTs here return only from this helper, not from the calling test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// A temporary directory with a settings file holding the document key.
class CipherToolTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        writeSettings("pelk.conf", QStringLiteral("document_key=%1\n").arg(kDocumentKeyHex));
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    void writeSettings(const QString &name, const QString &keyLine)
    {
        // keyLine must end in a newline; an empty one gives a file with no document_key.
        writeFile(path(name),
                  ("[keys]\n" + keyLine + "catalogue_password=\"Qx7Lm2Tz9Wd4Kp#5\"\n").toUtf8());
    }

    ToolRun runTool(const QString &conf, const QString &command, const QString &in,
                    const QString &out, rlim_t dataLimit = 0) const
    {
        return run(QStringLiteral(PELK_TOOL_PATH), {"--conf", conf, command, in, out}, dataLimit);
    }

    // The file layout made with openssl: whole blocks by DES-ECB without
    // padding, then the remaining bytes inverted.
    QByteArray encipherWithOpenssl(const QByteArray &plain) const
    {
        // Whole blocks only: 13 bytes give whole = 8 and a 5-byte tail.
        const qsizetype whole = plain.size() / 8 * 8;
        QByteArray cipher;
        // Below 8 bytes (lengths 0, 1, 5 and 7) openssl is not run, and the output is just the
        // inverted bytes.
        if (whole > 0) {
            writeFile(path("openssl.in"), plain.left(whole));
            // -nopad keeps the output the same length as the input; DES comes from the legacy
            // provider.
            const ToolRun openssl =
                run("openssl", {"enc", "-des-ecb", "-nopad", "-K", kDocumentKeyHex, "-provider",
                                "legacy", "-provider", "default", "-in", path("openssl.in"), "-out",
                                path("openssl.out")});
            EXPECT_EQ(openssl.exitCode, 0) << openssl.standardError.toStdString();
            cipher = readFile(path("openssl.out"));
        }
        for (qsizetype i = whole; i < plain.size(); ++i)
            cipher.append(char(~plain[i]));
        return cipher;
    }

    QTemporaryDir dir;
};

class CipherToolLength : public CipherToolTest, public testing::WithParamInterface<qsizetype>
{
};

TEST_P(CipherToolLength, AgreesWithOpensslBothWays)
{
    // The length is also the seed, so each length gets its own reproducible bytes.
    const QByteArray plain = randomBytes(GetParam(), std::uint32_t(GetParam()));
    const QByteArray cipher = encipherWithOpenssl(plain);
    ASSERT_EQ(cipher.size(), plain.size());
    writeFile(path("plain"), plain);
    writeFile(path("cipher"), cipher);
    const QString conf = path("pelk.conf");

    // The tool must decipher openssl's output to the plain bytes and encipher the plain bytes to
    // openssl's output.
    const ToolRun decipher = runTool(conf, "decipher", path("cipher"), path("deciphered"));
    ASSERT_EQ(decipher.exitCode, 0) << decipher.standardError.toStdString();
    EXPECT_TRUE(readFile(path("deciphered")) == plain);

    const ToolRun encipher = runTool(conf, "encipher", path("plain"), path("enciphered"));
    ASSERT_EQ(encipher.exitCode, 0) << encipher.standardError.toStdString();
    EXPECT_TRUE(readFile(path("enciphered")) == cipher);
}

INSTANTIATE_TEST_SUITE_P(Lengths, CipherToolLength,
                         testing::Values(0, 1, 5, 7, 8, 13, 64 * 1024 + 3, 10 * 1024 * 1024 + 5));

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

// Both directions read the file once into a buffer of its size and
// transform it there: with room for one copy of the file (and the program
// itself), a second buffer of its size cannot be had.
TEST_F(CipherToolTest, TransformsAFileInTheBufferItWasReadInto)
{
    if (kSanitized)
        GTEST_SKIP() << "the sanitizer's shadow memory does not fit a data limit";
    constexpr qint64 size = qint64(128) << 20;
    {
        QFile file(path("large")); // sparse: zeros, no disk
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(size));
    }
    // 128 MiB plus 96 MiB: room for one buffer of the file, while a second copy (256 MiB in all)
    // does not fit.
    const rlim_t limit = rlim_t(size) + (rlim_t(96) << 20);
    for (const char *command : {"decipher", "encipher"}) {
        SCOPED_TRACE(command);
        const ToolRun result =
            runTool(path("pelk.conf"), command, path("large"), path("out"), limit);
        EXPECT_EQ(result.exitCode, 0) << result.standardError.toStdString();
        EXPECT_EQ(QFileInfo(path("out")).size(), size);
        // Removed so that the next command's size check sees its own output.
        QFile::remove(path("out"));
    }
}

// --- Bad input: a message, exit status 1 and no output file -----------------

enum class Input { Missing, Directory, File, Sparse };

struct BadInput {
    const char *name;
    Input input;
    const char *conf;    // settings file name in the directory, or an absolute path
    const char *keyLine; // the settings file's document_key line, if it is written
    const char *message; // part of the expected message
};

// A null keyLine writes no settings file. The first three cases use SetUp's pelk.conf, and
// MissingSettingsFile names a file that is not there.
const BadInput kBadInputs[] = {
    {"MissingInput", Input::Missing, "pelk.conf", nullptr, "cannot read"},
    {"InputIsDirectory", Input::Directory, "pelk.conf", nullptr, "is a directory"},
    // Sparse, so it costs no disk; refused before it is read.
    {"InputBeyondTheCiphersLimit", Input::Sparse, "pelk.conf", nullptr, "is too large"},
    {"MissingSettingsFile", Input::File, "/nonexistent", nullptr, "Cannot read settings file"},
    {"NoDocumentKey", Input::File, "nokey.conf", "", "document_key is missing"},
    {"MalformedKey", Input::File, "bad.conf", "document_key=5c19e07a33b4d2zz\n",
     "document_key must be 16 hexadecimal digits"},
};

// Lets gtest print a case by its name.
void PrintTo(const BadInput &bad, std::ostream *out)
{
    *out << bad.name;
}

class CipherToolBadInput : public CipherToolTest, public testing::WithParamInterface<BadInput>
{
};

TEST_P(CipherToolBadInput, FailsWithMessageAndWritesNothing)
{
    const BadInput &bad = GetParam();
    if (bad.keyLine)
        writeSettings(bad.conf, bad.keyLine);
    const QString conf = QDir::isAbsolutePath(bad.conf) ? QString(bad.conf) : path(bad.conf);
    // Left as it is for Input::Missing: nothing is made at this path.
    QString in = path("absent");
    if (bad.input == Input::Directory) {
        in = path("folder");
        ASSERT_TRUE(QDir().mkdir(in));
    } else if (bad.input == Input::File) {
        in = path("plain");
        writeFile(in, randomBytes(100, 1));
    } else if (bad.input == Input::Sparse) {
        in = path("huge");
        QFile huge(in); // sparse: no data blocks
        // qint64(3) << 30 is 3 GiB, with no data blocks written.
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(qint64(3) << 30));
    }
    // Compared after each command, so any output or leftover file in the folder fails the case.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    for (const char *command : {"encipher", "decipher"}) {
        SCOPED_TRACE(command);
        const ToolRun result = runTool(conf, command, in, path("out"));
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.standardError.contains(bad.message))
            << result.standardError.toStdString();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }
}

// Test names come from each case's name field.
INSTANTIATE_TEST_SUITE_P(Cases, CipherToolBadInput, testing::ValuesIn(kBadInputs),
                         [](const testing::TestParamInfo<BadInput> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
