// The whole entry, from an installation directory to the window it ends
// with, run as its own process: this test binary, linked into a copy of the
// installation, plays the executable (every file is found from its
// directory) and writes what it shows to standard output.
#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/Startup.h"
#include "forms/LinkLabel.h"
#include "forms/MainWindow.h"
#include "platform/ShownText.h"
#include "support/TestSupport.h"
#include "tree/TreeTab.h"
#include "viewer/BookTab.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTreeWidget>
#include <cstdio>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>
#include <vector>

namespace
{

// When this flag is argv[1], main runs the reader's entry in this process instead of the tests.
const char *childFlag = "--run-entry";

// ---- The child: the entry with hooks that report instead of waiting ----

void report(const QString &key, const QString &value)
{
    QString oneLine = value;
    // Newlines become spaces so that the parent can read one key-tab-value pair per output line.
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::printf("%s\t%s\n", key.toUtf8().constData(), oneLine.toUtf8().constData());
    // Output is flushed after every line, so lines already reported survive a child that ends
    // abnormally.
    std::fflush(stdout);
}

// The window's parts by their object names in MainWindow.ui.
template <typename T> T *part(const MainWindow &window, const char *name)
{
    // This returns null when the window has no child of that type and name.
    return window.findChild<T *>(QLatin1String(name));
}

QTabWidget *pageMain(const MainWindow &window)
{
    return part<QTabWidget>(window, "pageMain");
}

QTabWidget *pageLeft(const MainWindow &window)
{
    return part<QTabWidget>(window, "pageLeft");
}

// Opens the first standard of the first tree the way a double-click does.
void openFirstStandard(MainWindow &window)
{
    // If the leftmost tab is not a tree, nothing is opened and nothing is reported.
    auto *tab = qobject_cast<TreeTab *>(pageLeft(window)->widget(0));
    if (!tab)
        return;
    // A depth-first search in child order. A node whose record has a positive BookID is a
    // standard. Other nodes are expanded before their children are searched. std::function lets
    // the lambda call itself.
    std::function<QTreeWidgetItem *(QTreeWidgetItem *)> firstBook =
        [&](QTreeWidgetItem *node) -> QTreeWidgetItem * {
        const TreeNodeRecord *data = nodeData(node);
        if (data && data->BookID > 0)
            return node;
        node->setExpanded(true);
        for (int i = 0; i < node->childCount(); ++i)
            if (QTreeWidgetItem *found = firstBook(node->child(i)))
                return found;
        return nullptr;
    };
    for (int i = 0; i < tab->treeView()->topLevelItemCount(); ++i)
        if (QTreeWidgetItem *node = firstBook(tab->treeView()->topLevelItem(i))) {
            // The node is made current and then opened, which is the path a double-click takes.
            tab->treeView()->setCurrentItem(node);
            tab->openSelected();
            report(QStringLiteral("NODE"), node->text(0));
            break;
        }
    // OPENED carries the current main tab's title and the opened file, separated by '|'. It is
    // reported only when a book tab became active.
    if (BookTab *opened = window.activeBookTab())
        report(QStringLiteral("OPENED"),
               pageMain(window)->tabText(pageMain(window)->currentIndex()) + QLatin1Char('|') +
                   opened->fileName());
}

void reportWindow(MainWindow &window)
{
    report(QStringLiteral("TITLE"), window.windowTitle());
    report(QStringLiteral("APPTITLE"), window.appTitle());
    report(QStringLiteral("MAXIMISED"), QString::number(window.isMaximized()));
    // FILLS is 1 when the window frame covers the screen's whole available area.
    report(QStringLiteral("FILLS"),
           QString::number(window.frameGeometry().contains(window.screen()->availableGeometry())));
    QTabWidget *trees = pageLeft(window);
    // Each tree is reported as its tab text and its number of top-level items, separated by '|'.
    for (int i = 0; i < trees->count(); ++i) {
        // The trees; the user's 书签 tab beside them is none.
        if (auto *tab = qobject_cast<TreeTab *>(trees->widget(i)))
            report(QStringLiteral("TREE"), trees->tabText(i) + QLatin1Char('|') +
                                               QString::number(tab->treeView()->topLevelItemCount()));
    }
    report(QStringLiteral("PAGE"), pageMain(window)->tabText(0));
    const auto *startPage = part<QTextBrowser>(window, "startPageBrowser");
    report(QStringLiteral("START"), startPage->source().toLocalFile());
    // STARTTEXT is 1 when the start page shows any non-blank text.
    report(QStringLiteral("STARTTEXT"),
           QString::number(!startPage->toPlainText().trimmed().isEmpty()));
    report(QStringLiteral("APPVERSION"), part<QLabel>(window, "statusAppVersion")->text());
    report(QStringLiteral("DATAVERSION"), part<QLabel>(window, "statusDataVersion")->text());
    const auto *link = part<LinkLabel>(window, "statusLink");
    report(QStringLiteral("LINK"),
           link->text() + QLatin1Char('|') + link->url() + QLatin1Char('|') + link->toolTip());
    // Opening comes last, so every window line is reported before the tabs change.
    openFirstStandard(window);
}

// The folder the chooser "picks" when start-up offers it (empty: cancelled).
const char *chooseVariable = "PELK_ENTRY_CHOOSE";

// argv without the flag that makes this binary the child, then read as the
// reader reads its command line.
int runEntryChild(int argc, char **argv)
{
    // The flag at argv[1] is dropped. For example, "pelk-entry --run-entry /a" becomes
    // {"pelk-entry", "/a"}. The vector outlives app, because runReader returns before this
    // function does.
    std::vector<char *> readerArgv{argv[0]};
    readerArgv.insert(readerArgv.end(), argv + 2, argv + argc);
    int readerArgc = int(readerArgv.size());
    QStringList arguments;
    for (char *argument : readerArgv)
        arguments.append(QString::fromLocal8Bit(argument));
    const ReaderCommandLine commandLine = parseReaderCommandLine(arguments);
    Application app(readerArgc, readerArgv.data());
    // The hooks report instead of waiting on the user. The window is closed as soon as it has been
    // reported, so the run ends by itself. The chooser answers with the environment variable's
    // folder.
    StartupHooks hooks;
    hooks.showError = [](const QString &message) { report(QStringLiteral("ERROR"), message); };
    hooks.windowShown = [](MainWindow &window) {
        reportWindow(window);
        window.close();
    };
    hooks.chooseInstallation = [] {
        const QString chosen = qEnvironmentVariable(chooseVariable);
        report(QStringLiteral("CHOOSER"), chosen);
        return chosen;
    };
    return runReader(app, hooks, commandLine.installation);
}

// ---- The parent: installations and their runs ----

const QString sampleDir = QStringLiteral(PELK_BIN_DIR);

// The sample installation's files copied into dir.
void copySampleInstallation(const QString &dir)
{
    // Only the two files and the two folders named here are copied.
    QDir().mkpath(dir);
    for (const char *file : {"pelk.conf", "fibr.dll"})
        QFile::copy(sampleDir + QLatin1Char('/') + QLatin1String(file),
                    dir + QLatin1Char('/') + QLatin1String(file));
    copyTree(sampleDir + QStringLiteral("/data"), dir + QStringLiteral("/data"));
    copyTree(sampleDir + QStringLiteral("/splash"), dir + QStringLiteral("/splash"));
}

// This binary as the executable at path. The build directory holds it, so
// it can be linked, not copied.
void placeExecutable(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    const QByteArray self = QCoreApplication::applicationFilePath().toLocal8Bit();
    // ::link makes a hard link. When that fails, for example across file systems, the binary is
    // copied instead.
    if (::link(self.constData(), path.toLocal8Bit().constData()) != 0)
        QFile::copy(QCoreApplication::applicationFilePath(), path);
}

// A folder in the build directory holding this binary as its executable;
// by default a copy of the sample installation beside it.
struct Installation {
    // The folder is created beside the build directory and removed when the Installation is
    // destroyed.
    QTemporaryDir dir{QStringLiteral(PELK_BIN_DIR "/../entry-XXXXXX")};
    QString path(const QString &relative) const { return dir.path() + QLatin1Char('/') + relative; }
    QString executable() const { return path(m_executable); }

    // SampleBesideExecutable puts the sample next to pelk-entry. ExecutableOnly leaves pelk-entry
    // alone in the folder. PackageLayout puts pelk-entry in bin and the sample under
    // share/pelk/sample.
    enum Contents { SampleBesideExecutable, ExecutableOnly, PackageLayout };
    explicit Installation(Contents contents = SampleBesideExecutable)
        : m_executable(contents == PackageLayout ? QStringLiteral("bin/pelk-entry")
                                                 : QStringLiteral("pelk-entry"))
    {
        if (contents == SampleBesideExecutable)
            copySampleInstallation(dir.path());
        if (contents == PackageLayout)
            copySampleInstallation(path(QStringLiteral("share/pelk/sample")));
        placeExecutable(executable());
    }

private:
    QString m_executable;
};

struct RunResult {
    // These defaults stay in place when the child times out and is killed.
    bool exitedNormally = false;
    int exitCode = -1;
    QList<std::pair<QString, QString>> lines;
    QString err;
    // Values come back in the order they were printed; value gives the first one, or an empty
    // string when the key never appeared.
    QStringList values(const QString &key) const
    {
        QStringList result;
        for (const auto &[k, v] : lines)
            if (k == key)
                result.append(v);
        return result;
    }
    QString value(const QString &key) const { return values(key).value(0); }
};

// The user's settings of a run: a folder of its own, so that no run sees
// an installation remembered by the person running the tests.
struct UserSettings {
    QTemporaryDir dir;
    QString file() const { return dir.filePath(QStringLiteral("pelk/reader.conf")); }
    void remember(const QString &installation) const
    {
        QDir().mkpath(dir.filePath(QStringLiteral("pelk")));
        // This writes the [installation] group with last= set to the folder, inside the run's own
        // settings folder.
        writeFile(file(), "[installation]\nlast=" + installation.toUtf8() + "\n");
    }
};

RunResult runEntry(const Installation &install, const QStringList &arguments = {},
                   const QString &choose = {}, const UserSettings &settings = UserSettings())
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform needs no display. XDG_CONFIG_HOME points the child's settings at this
    // run's folder. The chooser variable is always set; an empty value means the chooser was
    // cancelled.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), settings.dir.path());
    env.insert(QLatin1String(chooseVariable), choose);
    process.setProcessEnvironment(env);
    // The installation must then be found from the executable's folder, not from the current
    // directory.
    process.setWorkingDirectory(QDir::tempPath()); // never the installation
    process.start(install.executable(), QStringList{QLatin1String(childFlag)} + arguments);
    RunResult result;
    // A child that takes longer than 120 seconds is killed, and the result keeps exitedNormally
    // false.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitedNormally = process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.err = QString::fromUtf8(process.readAllStandardError());
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        const int tab = line.indexOf('\t');
        // Lines without a tab, or starting with one, are skipped, so any other output from the
        // child is ignored.
        if (tab > 0)
            result.lines.append(
                {QString::fromUtf8(line.left(tab)), QString::fromUtf8(line.mid(tab + 1))});
    }
    return result;
}

// Every file of a folder, with size and time.
QStringList snapshot(const QString &dir)
{
    QStringList files;
    QDirIterator it(dir, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // Path, size and modification time in milliseconds, so any file added, removed, resized or
        // touched changes the list.
        files.append(info.filePath() + QLatin1Char(' ') + QString::number(info.size()) +
                     QLatin1Char(' ') + QString::number(info.lastModified().toMSecsSinceEpoch()));
    }
    // Sorting makes two snapshots comparable whatever order the iterator walks in.
    files.sort();
    return files;
}

QStringList snapshot(const Installation &install)
{
    return snapshot(install.dir.path());
}

// Rewrites the installation's catalogue through a plain copy.
void changeCatalogue(const Installation &install, const char *sql)
{
    const QString catalogue = install.path(QStringLiteral("data/data.dat"));
    const QString plain = install.path(QStringLiteral("plain.db"));
    // The catalogue is decrypted into plain.db, changed with sql and encrypted back in place. The
    // ASSERTs end only this helper, and the current test still fails.
    ASSERT_EQ(runTool({QStringLiteral("decrypt-catalogue"), catalogue, plain}).exitCode, 0);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(plain.toUtf8().constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    QFile::remove(catalogue);
    ASSERT_EQ(runTool({QStringLiteral("encrypt-catalogue"), plain, catalogue}).exitCode, 0);
    // The plain copy is removed, so the installation holds the same files as before, apart from
    // the catalogue's contents.
    QFile::remove(plain);
}

TEST(Entry, StartsTheSampleInstallationIntoItsMainWindow)
{
    Installation install;
    // The expected texts are read from the installation's own branding file with the test key.
    const BrandingTexts branding = brandingTexts(
        readBrandingFile(install.path(QStringLiteral("fibr.dll")), testDocumentKey()));
    const QStringList before = snapshot(install);
    const RunResult run = runEntry(install);
    ASSERT_TRUE(run.exitedNormally) << run.err.toStdString();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.values(QStringLiteral("ERROR")).isEmpty())
        << run.value(QStringLiteral("ERROR")).toStdString();

    EXPECT_EQ(run.value(QStringLiteral("TITLE")), branding.title);
    EXPECT_EQ(run.value(QStringLiteral("APPTITLE")), branding.title);
    EXPECT_EQ(run.value(QStringLiteral("MAXIMISED")), QStringLiteral("1"));
    EXPECT_EQ(run.value(QStringLiteral("FILLS")), QStringLiteral("1"));
    const QStringList trees = run.values(QStringLiteral("TREE"));
    // The last tree is the search results tree, which starts with no entries. Every tree before it
    // must have at least one top-level entry.
    ASSERT_GE(trees.size(), 2);
    EXPECT_EQ(trees.last(), QStringLiteral("检索结果|0"));
    for (const QString &tree : trees.mid(0, trees.size() - 1))
        EXPECT_GT(tree.section(QLatin1Char('|'), 1).toInt(), 0) << tree.toStdString();
    EXPECT_EQ(run.value(QStringLiteral("PAGE")), QStringLiteral("起始页"));
    EXPECT_EQ(run.value(QStringLiteral("START")),
              install.path(QStringLiteral("splash/index.html")));
    EXPECT_EQ(run.value(QStringLiteral("STARTTEXT")), QStringLiteral("1"));
    EXPECT_EQ(run.value(QStringLiteral("APPVERSION")), branding.appVersion);
    EXPECT_EQ(run.value(QStringLiteral("DATAVERSION")), branding.dataVersion);
    // The URL's tool tip reads literally: escaped into a paragraph.
    EXPECT_EQ(run.value(QStringLiteral("LINK")), branding.linkText + QLatin1Char('|') +
                                                     branding.linkUrl + QLatin1Char('|') +
                                                     plainToolTip(branding.linkUrl));
    const QString opened = run.value(QStringLiteral("OPENED"));
    EXPECT_FALSE(run.value(QStringLiteral("NODE")).isEmpty());
    EXPECT_TRUE(
        opened.section(QLatin1Char('|'), 1).startsWith(install.path(QStringLiteral("data/"))))
        << opened.toStdString();
    EXPECT_EQ(snapshot(install), before) << "nothing is written into the installation";
}

struct BadInput {
    const char *name;
    std::function<void(const Installation &)> change;
    // trees is compared with the number of TREE lines, which counts the search results tree as
    // well.
    const char *errorPart; // nullptr: the window is shown
    int trees;             // pages of pageLeft when the window is shown
};

class EntryWithBadInput : public ::testing::TestWithParam<BadInput>
{
};

TEST_P(EntryWithBadInput, GivesAClearMessageAndWritesNothing)
{
    const BadInput &c = GetParam();
    Installation install;
    // The change comes before the snapshot, so only what the run itself writes is caught.
    c.change(install);
    const QStringList before = snapshot(install);
    const RunResult run = runEntry(install);
    ASSERT_TRUE(run.exitedNormally) << run.err.toStdString();
    // The child exits with 0 even when an error was reported.
    EXPECT_EQ(run.exitCode, 0);
    if (c.errorPart) {
        EXPECT_TRUE(run.value(QStringLiteral("ERROR")).contains(QString::fromUtf8(c.errorPart)))
            << run.value(QStringLiteral("ERROR")).toStdString();
        EXPECT_TRUE(run.values(QStringLiteral("TITLE")).isEmpty()) << "no window is shown";
    } else {
        EXPECT_TRUE(run.values(QStringLiteral("ERROR")).isEmpty())
            << run.value(QStringLiteral("ERROR")).toStdString();
        EXPECT_EQ(run.values(QStringLiteral("TREE")).size(), c.trees);
        EXPECT_EQ(run.values(QStringLiteral("TREE")).last(), QStringLiteral("检索结果|0"));
    }
    EXPECT_EQ(snapshot(install), before) << "nothing is written into the installation";
}

const BadInput badInputs[] = {
    {"NoSettingsFile",
     [](const Installation &i) { QFile::remove(i.path(QStringLiteral("pelk.conf"))); }, "pelk.conf",
     0},
    {"NoBrandingFile",
     [](const Installation &i) { QFile::remove(i.path(QStringLiteral("fibr.dll"))); },
     "Cannot open file", 0},
    {"NoCatalogue",
     [](const Installation &i) { QFile::remove(i.path(QStringLiteral("data/data.dat"))); },
     "data/data.dat", 0},
    {"CatalogueWithAWrongKey",
     [](const Installation &i) {
         // pelk.conf is replaced with a [keys] group whose catalogue password does not open the
         // catalogue, so the error names data/data.dat.
         QFile::remove(i.path(QStringLiteral("pelk.conf")));
         writeFile(i.path(QStringLiteral("pelk.conf")),
                   "[keys]\ndocument_key=5c19e07a33b4d28f\ncatalogue_password=\"wrong\"\n");
     },
     "data/data.dat", 0},
    {"CatalogueWithoutAPicture",
     [](const Installation &i) { changeCatalogue(i, "delete from dbinfo"); }, nullptr, 4},
    {"CatalogueWithoutTrees",
     [](const Installation &i) { changeCatalogue(i, "delete from treenode; delete from tree"); },
     nullptr, 1},
};

INSTANTIATE_TEST_SUITE_P(Entry, EntryWithBadInput, ::testing::ValuesIn(badInputs),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Which installation: the folder named, the rules, the chooser ----

// The window showed the installation in dir: its start page, its branding
// title, a standard opened from its data folder; no error on the way.
void expectWindowOn(const RunResult &run, const QString &dir)
{
    ASSERT_TRUE(run.exitedNormally) << run.err.toStdString();
    EXPECT_TRUE(run.values(QStringLiteral("ERROR")).isEmpty())
        << run.value(QStringLiteral("ERROR")).toStdString();
    EXPECT_EQ(run.value(QStringLiteral("START")), dir + QStringLiteral("/splash/index.html"));
    // The title is the first value read from the installation's branding file. The ASSERT above
    // ends only this helper.
    EXPECT_EQ(run.value(QStringLiteral("TITLE")),
              readBrandingFile(dir + QStringLiteral("/fibr.dll"), testDocumentKey()).value(0));
    EXPECT_TRUE(run.value(QStringLiteral("OPENED"))
                    .section(QLatin1Char('|'), 1)
                    .startsWith(dir + QStringLiteral("/data/")))
        << run.value(QStringLiteral("OPENED")).toStdString();
}

TEST(EntryFolder, NamedOnTheCommandLineIsShownAndNothingIsWritten)
{
    Installation besideExecutable;
    QTemporaryDir other;
    copySampleInstallation(other.path());
    const QStringList otherBefore = snapshot(other.path());
    const QStringList besideBefore = snapshot(besideExecutable);
    // The folder is named once positionally and once through --installation. Both must show it
    // without offering the chooser.
    for (const QStringList &arguments :
         {QStringList{other.path()}, QStringList{QStringLiteral("--installation"), other.path()}}) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const RunResult run = runEntry(besideExecutable, arguments);
        expectWindowOn(run, other.path());
        EXPECT_TRUE(run.values(QStringLiteral("CHOOSER")).isEmpty());
    }
    EXPECT_EQ(snapshot(other.path()), otherBefore) << "nothing is written into the folder named";
    EXPECT_EQ(snapshot(besideExecutable), besideBefore)
        << "nothing is written beside the executable";
}

TEST(EntryFolder, NamedFolderThatIsNoInstallationIsNamedWithWhatItLacks)
{
    Installation besideExecutable;
    QTemporaryDir notAnInstallation;
    writeFile(notAnInstallation.filePath(QStringLiteral("notes.txt")), "x");
    const QStringList before = snapshot(notAnInstallation.path());
    const RunResult run = runEntry(besideExecutable, {notAnInstallation.path()});
    ASSERT_TRUE(run.exitedNormally) << run.err.toStdString();
    EXPECT_EQ(run.value(QStringLiteral("ERROR")),
              notAnInstallation.path() +
                  QStringLiteral(" is not a PELK installation: no pelk.conf, no data/data.dat"));
    EXPECT_TRUE(run.values(QStringLiteral("TITLE")).isEmpty()) << "no window is shown";
    EXPECT_TRUE(run.values(QStringLiteral("CHOOSER")).isEmpty())
        << "a folder the user named is not replaced by another";
    EXPECT_EQ(snapshot(notAnInstallation.path()), before);
}

TEST(EntryFolder, WithoutAFolderThePackagedSampleIsShown)
{
    // With no sample beside the executable, the sample under share/pelk/sample of the package
    // folder is found.
    Installation package(Installation::PackageLayout);
    const RunResult run = runEntry(package);
    expectWindowOn(run, package.path(QStringLiteral("share/pelk/sample")));
    EXPECT_TRUE(run.values(QStringLiteral("CHOOSER")).isEmpty());
}

TEST(EntryFolder, WithoutAFolderTheRememberedOneComesBeforeTheSample)
{
    Installation package(Installation::PackageLayout);
    QTemporaryDir remembered;
    copySampleInstallation(remembered.path());
    UserSettings settings;
    // The remembered folder is written into the run's settings before the child starts.
    settings.remember(remembered.path());
    expectWindowOn(runEntry(package, {}, {}, settings), remembered.path());
}

// Nothing found: the message names what the executable's folder lacks, the
// chooser is offered, and the folder chosen is shown and remembered.
TEST(EntryFolder, WhenNothingIsFoundTheChooserIsOfferedAndItsChoiceRemembered)
{
    // The executable's folder holds neither pelk.conf nor data/data.dat, so start-up reports what
    // is missing and then offers the chooser.
    Installation executableOnly(Installation::ExecutableOnly);
    QTemporaryDir chosen;
    copySampleInstallation(chosen.path());
    UserSettings settings;
    const RunResult run = runEntry(executableOnly, {}, chosen.path(), settings);
    EXPECT_EQ(run.value(QStringLiteral("ERROR")),
              executableOnly.dir.path() +
                  QStringLiteral(" is not a PELK installation: no pelk.conf, no data/data.dat"));
    EXPECT_EQ(run.values(QStringLiteral("CHOOSER")), QStringList{chosen.path()});
    EXPECT_EQ(run.value(QStringLiteral("START")),
              chosen.path() + QStringLiteral("/splash/index.html"));
    // The chosen folder must have been written into the run's settings file.
    EXPECT_TRUE(readFile(settings.file()).contains(chosen.path().toUtf8()))
        << readFile(settings.file()).toStdString();
}

} // namespace

int main(int argc, char **argv)
{
    // The child check comes before any set-up, so the child never reads Google Test flags. The
    // parent then builds a QCoreApplication, which applicationFilePath in placeExecutable relies
    // on.
    if (argc > 1 && std::strcmp(argv[1], childFlag) == 0)
        return runEntryChild(argc, argv);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
