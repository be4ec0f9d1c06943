// The installation folder rules: which folder counts in which order, and
// what a folder that is no installation lacks.
#include "platform/Installation.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace
{

// Folders in every state a candidate can be in.
class Folders
{
public:
    // Builds, in one fresh temporary folder, four complete installations, an empty folder and one
    // holding only the settings file, so every rule case picks its candidates from the same
    // states.
    Folders()
    {
        for (const char *name : {"cmd", "exe", "remembered", "sample"})
            makeInstallation(path(name));
        QDir().mkpath(path("empty"));
        QDir().mkpath(path("onlyConf"));
        writeTestSettings(path("onlyConf"));
    }
    // A name never made here, such as "missing", still yields a path, one to a folder that does
    // not exist.
    QString path(const char *name) const { return m_dir.filePath(QLatin1String(name)); }

    // A complete installation as these tests count it: the settings file plus data/data.dat. The
    // data folder is made first because writing the catalogue needs it; the NotAnInstallation
    // cases start from this and then take parts away.
    static void makeInstallation(const QString &dir)
    {
        QDir().mkpath(dir + QStringLiteral("/data"));
        writeTestSettings(dir);
        writeFile(dir + QStringLiteral("/data/data.dat"), QByteArrayLiteral("catalogue"));
    }

private:
    QTemporaryDir m_dir;
};

struct RuleCase {
    const char *name;
    // Each candidate by folder name; "" is none given, "missing" a folder
    // that does not exist.
    const char *commandLine, *exe, *remembered, *sample;
    InstallationSource source;
    // With None the expected folder is "", which the test turns into a null QString to compare
    // with the choice's dir.
    const char *chosen; // folder name, "" with None
};

class InstallationRules : public ::testing::TestWithParam<RuleCase>
{
};

TEST_P(InstallationRules, ChooseTheFirstFolderThatCounts)
{
    const RuleCase &c = GetParam();
    Folders folders;
    // An empty name becomes a null QString, meaning that candidate was not given at all, unlike
    // "missing", which is given but absent.
    auto folder = [&](const char *name) { return *name ? folders.path(name) : QString(); };
    // The candidates go in order of priority: command line, executable folder, remembered folder,
    // packaged sample.
    const InstallationChoice choice = findInstallation(
        {folder(c.commandLine), folder(c.exe), folder(c.remembered), folder(c.sample)});
    EXPECT_EQ(choice.source, c.source);
    EXPECT_EQ(choice.dir, folder(c.chosen));
}

// For example RememberedThatIsGoneIsPassedOver: the executable folder is empty and the remembered
// one does not exist, so neither counts and the sample wins.
const RuleCase ruleCases[] = {
    {"CommandLineFirst", "cmd", "exe", "remembered", "sample", InstallationSource::CommandLine,
     "cmd"},
    // The user named it: reported, never passed over for another.
    {"CommandLineEvenWhenNoInstallation", "empty", "exe", "remembered", "sample",
     InstallationSource::CommandLine, "empty"},
    {"ExecutableDirWhenItHoldsOne", "", "exe", "remembered", "sample",
     InstallationSource::ExecutableDir, "exe"},
    {"RememberedWhenExecutableDirHoldsNone", "", "empty", "remembered", "sample",
     InstallationSource::Remembered, "remembered"},
    {"ExecutableDirWithSettingsOnlyIsNone", "", "onlyConf", "", "sample",
     InstallationSource::PackagedSample, "sample"},
    {"RememberedThatIsGoneIsPassedOver", "", "empty", "missing", "sample",
     InstallationSource::PackagedSample, "sample"},
    {"NothingAnywhere", "", "empty", "", "missing", InstallationSource::None, ""},
};

INSTANTIATE_TEST_SUITE_P(Installation, InstallationRules, ::testing::ValuesIn(ruleCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The installation's `file` moved beside the folder and linked back to.
void moveOutAndLink(const QString &dir, const QString &file, const QString &outside)
{
    // The rename must come first, since the link takes the name it frees; "../" puts the real file
    // beside the installation folder, inside the test's temporary root.
    QFile::rename(dir + QLatin1Char('/') + file, dir + QStringLiteral("/../") + outside);
    QFile::link(dir + QStringLiteral("/../") + outside, dir + QLatin1Char('/') + file);
}

struct FolderCase {
    const char *name;
    std::function<void(const QString &dir)> make;
    // In these cases a part flagged as unreadable uses the second field and one that leads outside
    // the folder the third; a null name stands for the folder itself.
    QList<MissingPart> missing;
    const char *messagePart;
};

class NotAnInstallation : public ::testing::TestWithParam<FolderCase>
{
};

TEST_P(NotAnInstallation, NamesTheFolderAndWhatIsMissing)
{
    const FolderCase &c = GetParam();
    // The installation is a subfolder so that files moved "../" beside it stay inside this
    // temporary root and are removed with it.
    QTemporaryDir root;
    const QString dir = root.filePath(QStringLiteral("install"));
    Folders::makeInstallation(dir);
    c.make(dir);
    EXPECT_EQ(missingInstallationParts(dir), c.missing);
    // isInstallation must agree with the list: true exactly when nothing is missing.
    EXPECT_EQ(isInstallation(dir), c.missing.isEmpty());
    if (c.missing.isEmpty())
        return;
    const QString message = describeMissingParts(dir, c.missing);
    EXPECT_TRUE(message.startsWith(dir + QStringLiteral(" is not a PELK installation")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QLatin1String(c.messagePart))) << message.toStdString();
}

// Read once, when the program starts; the unreadable-catalogue test depends on it.
const bool runAsRoot = ::geteuid() == 0;

const FolderCase folderCases[] = {
    {"Complete", [](const QString &) {}, {}, ""},
    {"NoSettings",
     [](const QString &d) { QFile::remove(d + QStringLiteral("/pelk.conf")); },
     {{QStringLiteral("pelk.conf"), false}},
     "no pelk.conf"},
    {"NoCatalogueNorSettings",
     [](const QString &d) {
         QFile::remove(d + QStringLiteral("/pelk.conf"));
         QDir(d + QStringLiteral("/data")).removeRecursively();
     },
     {{QStringLiteral("pelk.conf"), false}, {QStringLiteral("data/data.dat"), false}},
     "no pelk.conf, no data/data.dat"},
    // A folder named data.dat is no catalogue.
    {"CatalogueIsAFolder",
     [](const QString &d) {
         QFile::remove(d + QStringLiteral("/data/data.dat"));
         QDir().mkpath(d + QStringLiteral("/data/data.dat"));
     },
     {{QStringLiteral("data/data.dat"), false}},
     "no data/data.dat"},
    // Links out of the installation are refused, naming the file; a link
    // inside it is followed.
    {"SettingsLinkedOut",
     [](const QString &d) {
         moveOutAndLink(d, QStringLiteral("pelk.conf"), QStringLiteral("elsewhere.conf"));
     },
     {{QStringLiteral("pelk.conf"), false, true}},
     "pelk.conf leads outside the folder"},
    {"CatalogueLinkedOut",
     [](const QString &d) {
         moveOutAndLink(d, QStringLiteral("data/data.dat"), QStringLiteral("data.dat"));
     },
     {{QStringLiteral("data/data.dat"), false, true}},
     "data/data.dat leads outside the folder"},
    {"BrandingLinkedOut",
     [](const QString &d) {
         // makeInstallation writes no fibr.dll and Complete reports nothing missing, so only a
         // link out under that name is refused, not its absence.
         writeFile(d + QStringLiteral("/../hostname"), QByteArrayLiteral("x"));
         QFile::link(d + QStringLiteral("/../hostname"), d + QStringLiteral("/fibr.dll"));
     },
     {{QStringLiteral("fibr.dll"), false, true}},
     "fibr.dll leads outside the folder"},
    {"CatalogueLinkedInside",
     [](const QString &d) {
         // The link here points to a file in the same data folder, so it is followed and the
         // folder still counts.
         QFile::rename(d + QStringLiteral("/data/data.dat"), d + QStringLiteral("/data/real.dat"));
         QFile::link(d + QStringLiteral("/data/real.dat"), d + QStringLiteral("/data/data.dat"));
     },
     {},
     ""},
    {"NoFolder",
     [](const QString &d) { QDir(d).removeRecursively(); },
     {{QString(), false}},
     "no such folder"},
    {"AFileInsteadOfAFolder",
     [](const QString &d) {
         // The folder's path now names a plain file, which is reported the same way as a missing
         // folder.
         QDir(d).removeRecursively();
         writeFile(d, QByteArrayLiteral("x"));
     },
     {{QString(), false}},
     "no such folder"},
};

INSTANTIATE_TEST_SUITE_P(Installation, NotAnInstallation, ::testing::ValuesIn(folderCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Root reads every file whatever its mode, so this case needs a user.
TEST(NotAnInstallation, NamesAnUnreadableCatalogue)
{
    if (runAsRoot)
        GTEST_SKIP() << "root reads files without read permission";
    QTemporaryDir root;
    const QString dir = root.filePath(QStringLiteral("install"));
    Folders::makeInstallation(dir);
    // Only the owner's write bit is left, so the file exists but cannot be opened for reading; the
    // part is reported with its flag set and its own wording.
    QFile::setPermissions(dir + QStringLiteral("/data/data.dat"), QFileDevice::WriteOwner);
    const QList<MissingPart> missing = missingInstallationParts(dir);
    EXPECT_EQ(missing, (QList<MissingPart>{{QStringLiteral("data/data.dat"), true}}));
    EXPECT_TRUE(describeMissingParts(dir, missing)
                    .contains(QStringLiteral("data/data.dat cannot be read")));
}

// The remembered folder lives in the user's settings, not in the folder.
TEST(RememberedInstallation, IsKeptInTheUsersSettings)
{
    // Test mode sends the standard locations to a test area, so remembering a folder does not
    // touch the user's real settings.
    QStandardPaths::setTestModeEnabled(true);
    Folders folders;
    const QString dir = folders.path("remembered");
    rememberInstallation(dir);
    EXPECT_EQ(rememberedInstallation(), dir);
    // data.dat lies in the data subfolder, so the settings file written by makeInstallation is the
    // only file expected at the top.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{QStringLiteral("pelk.conf")})
        << "nothing is written into the installation";
    const QString settingsDir =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    EXPECT_TRUE(QFile::exists(settingsDir + QStringLiteral("/pelk/reader.conf")));
    // Removed so that a later run starts with no folder remembered.
    QFile::remove(settingsDir + QStringLiteral("/pelk/reader.conf"));
}

} // namespace
