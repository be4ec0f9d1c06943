// pelk-tool's command-line conventions (--help, --version, COMMAND --help,
// usage errors with status 2), and the settings file it reads when --conf
// names none and its own folder has no pelk.conf.
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace
{

// One row of the table below: the arguments passed to pelk-tool and the exit status it must
// return.
struct Convention {
    const char *name;
    QStringList args;
    int exitCode;
    const char *outStart; // what standard output begins with; null: nothing
    const char *errStart; // what the one line on standard error begins with; null: nothing
};

// Adds nothing to TestWithParam; each row of conventions becomes its own test, named after the
// row.
class ToolCommandLine : public ::testing::TestWithParam<Convention>
{
};

TEST_P(ToolCommandLine, FollowsTheConventions)
{
    const Convention &c = GetParam();
    const ToolResult result = runTool(c.args);
    // The standard error text is the failure message, so a wrong status also shows what the tool
    // said.
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err.toStdString();
    // A null outStart requires standard output to be completely empty, without even a blank line.
    if (c.outStart)
        EXPECT_TRUE(result.out.startsWith(c.outStart)) << result.out.toStdString();
    else
        EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
    if (c.errStart) {
        EXPECT_TRUE(result.err.startsWith(c.errStart)) << result.err.toStdString();
        // Counting newlines requires exactly one terminated line: "x\n" gives 1, while a message
        // without a final newline gives 0 and a two-line message gives 2.
        EXPECT_EQ(result.err.count('\n'), 1) << "one line: " << result.err.toStdString();
    } else {
        EXPECT_TRUE(result.err.isEmpty()) << result.err.toStdString();
    }
}

// Status 0 for help and version, 2 for every usage error. The version row's expected start ends in
// "\n", so that line must hold exactly "pelk-tool " and PELK_VERSION. CommandHelpAfterArguments
// requires --help to win even after a command's arguments.
const Convention conventions[] = {
    {"Help", {"--help"}, 0, "Usage: ", nullptr},
    {"Version", {"--version"}, 0, "pelk-tool " PELK_VERSION "\n", nullptr},
    {"CommandHelp", {"sql", "--help"}, 0, "Usage: pelk-tool [--conf FILE] sql DIR", nullptr},
    {"CommandHelpAfterArguments",
     {"search", "somewhere", "--help"},
     0,
     "Usage: pelk-tool [--conf FILE] search DIR",
     nullptr},
    {"UnknownOption", {"--frobnicate"}, 2, nullptr, "pelk-tool: Unknown option 'frobnicate'."},
    {"UnknownOptionBeforeTheCommand",
     {"--frobnicate", "sql", "x", "y"},
     2,
     nullptr,
     "pelk-tool: Unknown option"},
    {"ConfWithoutAFile", {"--conf"}, 2, nullptr, "pelk-tool: Missing value after '--conf'."},
    {"NoCommand", {}, 2, nullptr, "pelk-tool: No command given."},
    {"UnknownCommand", {"frobnicate"}, 2, nullptr, "pelk-tool: Unknown command 'frobnicate'."},
};

// The lambda turns a row's name into the test's name, for example Tool/ToolCommandLine.Help.
INSTANTIATE_TEST_SUITE_P(Tool, ToolCommandLine, ::testing::ValuesIn(conventions),
                         [](const auto &info) { return std::string(info.param.name); });

// pelk-tool in a folder without pelk.conf, as the package puts it in
// /usr/bin, with a user of its own (nothing remembered).
class ToolWithoutSettingsBeside : public ::testing::Test
{
protected:
    // dir/bin/pelk-tool is a hard link to the built tool, or a copy when ::link fails. Either way
    // the tool sits in a folder with no pelk.conf. The install folder gets pelk.conf and
    // data/data.dat from the build folder.
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("bin"))));
        tool = dir.filePath(QStringLiteral("bin/pelk-tool"));
        if (::link(PELK_TOOL_PATH, tool.toLocal8Bit().constData()) != 0) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(PELK_TOOL_PATH), tool));
        }
        installation = dir.filePath(QStringLiteral("install"));
        QDir().mkpath(installation + QStringLiteral("/data"));
        QFile::copy(QStringLiteral(PELK_BIN_DIR "/pelk.conf"),
                    installation + QStringLiteral("/pelk.conf"));
        QFile::copy(QStringLiteral(PELK_BIN_DIR "/data/data.dat"),
                    installation + QStringLiteral("/data/data.dat"));
    }

    // Runs the copy in bin rather than the built tool. XDG_CONFIG_HOME points at dir/config, so
    // the only remembered settings are those a test writes there. exitCode is set only if the
    // process ends within 120 s. Both outputs are read in either case.
    ToolResult run(const QStringList &args)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        process.setProcessEnvironment(env);
        process.start(tool, args);
        ToolResult result;
        if (process.waitForFinished(120000))
            result.exitCode = process.exitCode();
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        return result;
    }

    // QTemporaryDir fills in the XXXXXX part. The folder sits beside PELK_BIN_DIR and is removed
    // along with the fixture.
    QTemporaryDir dir{QStringLiteral(PELK_BIN_DIR "/../tool-XXXXXX")};
    QString tool;
    QString installation;
};

TEST_F(ToolWithoutSettingsBeside, ReadsTheKeysOfTheInstallationItNames)
{
    // The installation comes from the command line. The output starts with the column header, so
    // only its first line is checked.
    const ToolResult result = run({"sql", installation, "select count(*) from books"});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.startsWith("COUNT(*)\n")) << result.out.toStdString();
}

TEST_F(ToolWithoutSettingsBeside, NamesWhatAFolderThatIsNoInstallationLacks)
{
    QTemporaryDir empty;
    // Status 1, not 2: the arguments are well formed, but the folder holds neither of the two
    // files the message names.
    const ToolResult result = run({"search", empty.path(), "--all", "混凝土"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "pelk-tool: " + empty.path().toUtf8() +
                              " is not a PELK installation: no pelk.conf, no data/data.dat\n");
}

// A command without an installation folder: the keys come from the
// installation the reader would open (here the one remembered).
TEST_F(ToolWithoutSettingsBeside, OtherCommandsReadTheKeysOfTheRememberedInstallation)
{
    // Writes reader.conf under the XDG_CONFIG_HOME that run sets, with last= naming the prepared
    // installation. encipher takes no installation folder, so its keys must come from this
    // setting; the result is compared with the test helper encipher("text").
    QDir().mkpath(dir.filePath(QStringLiteral("config/pelk")));
    writeFile(dir.filePath(QStringLiteral("config/pelk/reader.conf")),
              "[installation]\nlast=" + installation.toUtf8() + "\n");
    const QString plain = dir.filePath(QStringLiteral("plain.txt"));
    writeFile(plain, "text");
    const ToolResult result = run({"encipher", plain, dir.filePath(QStringLiteral("out"))});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("out"))), encipher("text"));
}

} // namespace
