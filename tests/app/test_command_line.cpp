// The reader's command line: the installation folder it names, --help and
// --version, and usage errors that end with status 2 in one line.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace
{

using Action = ReaderCommandLine::Action;

// One case of the table. textStart is the expected beginning of the output text; an empty one
// means the text must be empty.
struct CommandLineCase {
    const char *name;
    QStringList arguments; // after the program
    Action action;
    const char *installation;
    const char *textStart;
};

class ReaderCommandLineTest : public ::testing::TestWithParam<CommandLineCase>
{
};

TEST_P(ReaderCommandLineTest, ReadsFolderOptionsAndMistakes)
{
    const CommandLineCase &c = GetParam();
    // A program path is put in front because the parser is handed the full argument list, program
    // first, as it would be at start-up.
    const ReaderCommandLine line =
        parseReaderCommandLine(QStringList{QStringLiteral("/usr/bin/pelk")} + c.arguments);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.installation, QString::fromUtf8(c.installation));
    if (*c.textStart)
        EXPECT_TRUE(line.text.startsWith(QString::fromUtf8(c.textStart)))
            << line.text.toStdString();
    else
        EXPECT_TRUE(line.text.isEmpty()) << line.text.toStdString();
    // Every Error case must end with status 2, and Run, Help and Version with 0.
    EXPECT_EQ(line.exitCode, c.action == Action::Error ? 2 : 0);
    if (c.action == Action::Error) {
        // An error message must fit on a single line.
        EXPECT_FALSE(line.text.contains(QLatin1Char('\n'))) << "one line";
    }
}

// The FolderAndOption case shows that a folder given through --installation plus a positional one
// count as two folders.
const CommandLineCase cases[] = {
    {"Nothing", {}, Action::Run, "", ""},
    {"Folder", {"/media/disc/标准库"}, Action::Run, "/media/disc/标准库", ""},
    {"InstallationOption", {"--installation", "/srv/lib"}, Action::Run, "/srv/lib", ""},
    {"InstallationOptionWithEquals", {"--installation=/srv/lib"}, Action::Run, "/srv/lib", ""},
    {"Help", {"--help"}, Action::Help, "", "Usage: pelk [options] [folder]"},
    {"ShortHelp", {"-h"}, Action::Help, "", "Usage: pelk"},
    {"Version", {"--version"}, Action::Version, "", "pelk " PELK_VERSION},
    {"UnknownOption", {"--frobnicate"}, Action::Error, "", "pelk: Unknown option 'frobnicate'."},
    {"InstallationWithoutFolder",
     {"--installation"},
     Action::Error,
     "",
     "pelk: Missing value after '--installation'."},
    {"TwoFolders", {"/a", "/b"}, Action::Error, "", "pelk: One installation folder at most."},
    {"FolderAndOption",
     {"--installation", "/a", "/b"},
     Action::Error,
     "",
     "pelk: One installation folder at most."},
};

// Each instance is named after the case's name field, so failures read as, for example,
// Reader/ReaderCommandLineTest.ReadsFolderOptionsAndMistakes/TwoFolders.
INSTANTIATE_TEST_SUITE_P(Reader, ReaderCommandLineTest, ::testing::ValuesIn(cases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
