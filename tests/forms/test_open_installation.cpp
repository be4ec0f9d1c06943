// "打开标准库…": another installation replaces the open one in the same
// window, or, when it fails, leaves the open one as it was.
#include "catalogue/Branding.h"
#include "catalogue/OpenedInstallation.h"
#include "forms/InstallationSwitch.h"
#include "forms/LinkLabel.h"
#include "forms/MainWindow.h"
#include "platform/Background.h"
#include "platform/Gbk.h"
#include "platform/Installation.h"
#include "support/MessageBoxRecorder.h"
#include "support/SampleLibrary.h"
#include "support/TestSupport.h"
#include "support/WaitFor.h"
#include "tree/TreeTab.h"
#include "viewer/BookTab.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <functional>
#include <gtest/gtest.h>

namespace
{

// A copy of the sample installation (without the executables).
void copySample(const QString &dir)
{
    // QFile::copy does not create missing folders, so the target folder is made first.
    QDir().mkpath(dir);
    // Only these three top-level files and the data and splash trees are copied, so anything else
    // in sampleDir is left behind.
    for (const char *file : {"pelk.conf", "fibr.dll", "pelk.chm"})
        QFile::copy(sampleDir + QLatin1Char('/') + QLatin1String(file),
                    dir + QLatin1Char('/') + QLatin1String(file));
    copyTree(sampleDir + QStringLiteral("/data"), dir + QStringLiteral("/data"));
    copyTree(sampleDir + QStringLiteral("/splash"), dir + QStringLiteral("/splash"));
}

// Lists every file and folder under dir, hidden ones included, each with its size and modification
// time in milliseconds. The list is sorted, so two snapshots are equal only if nothing under dir
// was added, removed, resized or touched. The tests use it to show that opening an installation
// writes nothing into the folder.
QStringList snapshot(const QString &dir)
{
    QStringList files;
    QDirIterator it(dir, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        files.append(it.filePath() + QLatin1Char(' ') + QString::number(it.fileInfo().size()) +
                     QLatin1Char(' ') +
                     QString::number(it.fileInfo().lastModified().toMSecsSinceEpoch()));
    }
    files.sort();
    return files;
}

// Another installation: the sample with other branding texts and without
// its first tree.
void makeOtherInstallation(const QString &dir)
{
    copySample(dir);
    QFile::remove(dir + QStringLiteral("/fibr.dll"));
    // The branding file is written anew as five CRLF-separated lines, GBK-encoded and enciphered.
    // The replace test later expects its first, second and fifth lines as the window title, the
    // status version and the status link URL.
    writeFile(dir + QStringLiteral("/fibr.dll"),
              encipher(encodeGbk(QStringLiteral("另一个标准库\r\n主程序版本9.9\r\n数据版本B\r\n"
                                                "另一个链接\r\nhttps://example.org/b"))));
    const QString catalogue = dir + QStringLiteral("/data/data.dat");
    // The decrypted database goes one level above the installation. With otherDir being
    // other/install, it lands in other/plain.db, outside every snapshot of otherDir.
    const QString plain = dir + QStringLiteral("/../plain.db");
    ASSERT_EQ(runTool({QStringLiteral("decrypt-catalogue"), catalogue, plain}).exitCode, 0);
    // Deletes the tree with the lowest id and its nodes. The replace test therefore expects the
    // first installation's tree captions without the first one.
    QList<QStringList> trees = queryRows(plain, "select min(id) from tree");
    ASSERT_FALSE(trees.isEmpty());
    const QByteArray sql = "delete from treenode where treeid = " + trees[0][0].toUtf8() +
                           "; delete from tree where id = " + trees[0][0].toUtf8();
    QProcess sqlite;
    // sqlite3 runs both statements passed as its second argument, and a failure prints its stderr.
    sqlite.start(QStringLiteral("sqlite3"), {plain, QString::fromUtf8(sql)});
    ASSERT_TRUE(sqlite.waitForFinished() && sqlite.exitCode() == 0)
        << sqlite.readAllStandardError().toStdString();
    // The old catalogue is removed so encrypt-catalogue writes a fresh file from the edited
    // database.
    QFile::remove(catalogue);
    ASSERT_EQ(runTool({QStringLiteral("encrypt-catalogue"), plain, catalogue}).exitCode, 0);
    QFile::remove(plain);
}

class OpenInstallation : public ::testing::Test
{
protected:
    // Both installations are made once for every suite of the file.
    static void SetUpTestSuite()
    {
        // Test mode points QStandardPaths at separate test locations, so remembering an
        // installation does not touch the user's own settings.
        QStandardPaths::setTestModeEnabled(true);
        // SetUpTestSuite runs for both OpenInstallation and OpenInstallationThatFails, and this
        // flag builds the folders only once. The function-static QTemporaryDir keeps them for the
        // whole run.
        static bool made = false;
        if (made)
            return;
        made = true;
        copySample(firstDir());
        QDir().mkpath(otherDir());
        makeOtherInstallation(otherDir());
    }
    static QString firstDir() { return folders().filePath(QStringLiteral("first")); }
    static QString otherDir() { return folders().filePath(QStringLiteral("other/install")); }
    static QTemporaryDir &folders()
    {
        static QTemporaryDir dir;
        return dir;
    }

    void SetUp() override
    {
        // The first installation is made current before the window is built, and the window takes
        // its branding from it.
        OpenedInstallation opened = openInstallation(firstDir());
        const BrandingTexts branding = brandingTexts(opened.brandingItems);
        makeInstallationCurrent(opened);
        form = std::make_unique<MainWindow>();
        form->setBranding(branding);
        form->resize(1200, 800);
        form->show();
        QApplication::processEvents();
        // A marker value: a failed reload must leave it as it is, and a successful one must
        // replace it with the new folder.
        rememberInstallation(QStringLiteral("/nowhere"));
    }
    void TearDown() override
    {
        // The window is freed and background work drained before the catalogue instance and the
        // current installation are cleared, so no pending job reads them afterwards.
        form.reset();
        QApplication::processEvents();
        background::waitForAll(std::chrono::milliseconds(20000));
        Catalogue::replaceInstance(nullptr);
        setCurrentInstallation(QString());
    }

    template <typename T> T *part(const char *name) const
    {
        return form->findChild<T *>(QLatin1String(name));
    }
    QTabWidget *pageMain() const { return part<QTabWidget>("pageMain"); }
    QStringList treeCaptions() const
    {
        QStringList captions;
        auto *trees = part<QTabWidget>("pageLeft");
        for (int i = 0; i < trees->count(); ++i)
            captions.append(trees->tabText(i));
        return captions;
    }
    // A standard of the open installation in a tab.
    void openAStandard()
    {
        // Opens the sample standard from the current installation, then waits until its tab has
        // finished opening.
        form->openBook(nullptr, bookData(1, QStringLiteral("混凝土结构构件设计规范")),
                       currentInstallation() + QStringLiteral("/data/standards/GB59001-2021.pdf"),
                       1);
        ASSERT_TRUE(waitFor([this] {
            auto *tab = form->activeBookTab();
            return tab && !tab->isOpening();
        }));
    }

    MsgBoxRecorder boxes;
    std::unique_ptr<MainWindow> form;
};

TEST_F(OpenInstallation, ReplacesTheOpenOneInTheSameWindow)
{
    openAStandard();
    // Two tabs: the start page and the opened standard.
    ASSERT_EQ(pageMain()->count(), 2);
    const QStringList firstTrees = treeCaptions();
    const QStringList firstBefore = snapshot(firstDir());
    const QStringList otherBefore = snapshot(otherDir());

    // reloadInstallation returns true on success, and no message box may appear.
    ASSERT_TRUE(form->reloadInstallation(otherDir()));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(pageMain()->count(), 1) << "the standards' tabs are closed";
    EXPECT_EQ(pageMain()->tabText(0), QStringLiteral("起始页"));
    EXPECT_EQ(part<QTextBrowser>("startPageBrowser")->source().toLocalFile(),
              otherDir() + QStringLiteral("/splash/index.html"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("另一个标准库"));
    EXPECT_EQ(part<QLabel>("statusAppVersion")->text(), QStringLiteral("主程序版本9.9"));
    EXPECT_EQ(part<LinkLabel>("statusLink")->url(), QStringLiteral("https://example.org/b"));
    EXPECT_EQ(treeCaptions(), firstTrees.mid(1)) << "the trees are those of the new catalogue";
    EXPECT_EQ(form->installDir(), otherDir()) << "help and data/default come from there";
    EXPECT_EQ(rememberedInstallation(), otherDir());

    // A standard opened now is read from the new installation.
    auto *tree = qobject_cast<TreeTab *>(part<QTabWidget>("pageLeft")->widget(0));
    ASSERT_NE(tree, nullptr);
    BookRecord record;
    // A backslash path as stored in the catalogue. documentPathOf is expected to resolve it under
    // the new installation's data folder.
    record.Path = QStringLiteral("\\standards\\GB59001-2021.pdf");
    EXPECT_TRUE(documentPathOf(record).startsWith(otherDir() + QStringLiteral("/data/")));

    // Both snapshots are unchanged, so the reload wrote nothing into either installation.
    EXPECT_EQ(snapshot(firstDir()), firstBefore);
    EXPECT_EQ(snapshot(otherDir()), otherBefore);
}

// One failing case: the test name, a function that fills the empty bad folder, and a text that the
// single error message must contain.
struct FailingFolder {
    const char *name;
    std::function<void(const QString &dir)> make;
    const char *messagePart;
};

class OpenInstallationThatFails : public OpenInstallation,
                                  public ::testing::WithParamInterface<FailingFolder>
{
};

TEST_P(OpenInstallationThatFails, KeepsTheOpenOneAsItWas)
{
    QTemporaryDir root;
    const QString dir = root.filePath(QStringLiteral("bad"));
    QDir().mkpath(dir);
    GetParam().make(dir);
    openAStandard();
    const QStringList trees = treeCaptions();
    const QString title = form->windowTitle();

    // A failed reload must show exactly one message naming the folder and the cause. It must leave
    // the tabs, trees, title, current installation and remembered installation as they were.
    EXPECT_FALSE(form->reloadInstallation(dir));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].contains(dir)) << boxes.texts()[0].toStdString();
    EXPECT_TRUE(boxes.texts()[0].contains(QLatin1String(GetParam().messagePart)))
        << boxes.texts()[0].toStdString();
    EXPECT_EQ(pageMain()->count(), 2) << "the open standard stays";
    EXPECT_EQ(treeCaptions(), trees);
    EXPECT_EQ(form->windowTitle(), title);
    EXPECT_EQ(form->installDir(), firstDir());
    EXPECT_EQ(currentInstallation(), firstDir());
    EXPECT_EQ(rememberedInstallation(), QStringLiteral("/nowhere"));
}

// The cases are an empty folder, a sample copy whose config has a different catalogue password,
// and a sample copy without its branding file.
const FailingFolder failingFolders[] = {
    {"NotAnInstallation", [](const QString &) {}, "no pelk.conf, no data/data.dat"},
    {"WrongPassword",
     [](const QString &dir) {
         copySample(dir);
         QFile::remove(dir + QStringLiteral("/pelk.conf"));
         // The new config keeps a document key but gives a catalogue password that does not open
         // the copied catalogue. The message is then expected to name data/data.dat.
         writeFile(dir + QStringLiteral("/pelk.conf"),
                   "[keys]\ndocument_key=5c19e07a33b4d28f\ncatalogue_password=\"wrong\"\n");
     },
     "data/data.dat"},
    {"NoBrandingFile",
     [](const QString &dir) {
         copySample(dir);
         QFile::remove(dir + QStringLiteral("/fibr.dll"));
     },
     "fibr.dll"},
};

// The case name becomes the parameter suffix of each generated test name.
INSTANTIATE_TEST_SUITE_P(Folders, OpenInstallationThatFails, ::testing::ValuesIn(failingFolders),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
