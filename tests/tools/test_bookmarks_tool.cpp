// pelk-tool bookmarks: the user's bookmarks of an installation printed as
// the reader exports them, from the user's data folder, with the
// installation left as it was.
#include "catalogue/SampleCatalogue.h"
#include "marks/BookmarkExport.h"
#include "marks/BookmarkStore.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Every file under dir with the hash of its bytes.
QMap<QString, QByteArray> checksums(const QString &dir)
{
    // Keys are full paths and Hidden includes dot files, so any file the tool adds, removes or
    // changes anywhere below dir makes the maps differ.
    QMap<QString, QByteArray> sums;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        file.open(QIODevice::ReadOnly);
        sums.insert(file.fileName(),
                    QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256));
    }
    return sums;
}

class BookmarksTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tool process inherits this variable, so each test starts from its own empty data
        // folder.
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        makeInstallation(install.path(), testCataloguePassword());
    }
    // Unset so that later tests do not point at the removed folder.
    void TearDown() override { qunsetenv("XDG_DATA_HOME"); }

    QTemporaryDir data;
    QTemporaryDir install;
};

TEST_F(BookmarksTool, PrintsNothingAndMakesNoFileWhenThereAreNone)
{
    // Run without --conf: bookmarks is given only the installation path.
    const ToolResult result = runTool({"bookmarks", install.path()});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_TRUE(result.err.isEmpty());
    // Reading no marks must not create the bookmark file.
    EXPECT_FALSE(QFileInfo::exists(BookmarkStore::fileFor(install.path())));
}

TEST_F(BookmarksTool, PrintsTheReadersMarkdownAndLeavesTheInstallationAsItWas)
{
    {
        // Scoped so this store is destroyed before the checksums are taken and the tool runs.
        BookmarkStore store(BookmarkStore::fileFor(install.path()), install.path());
        Bookmark mark;
        mark.bookId = 5;
        mark.standardNumber = QStringLiteral("GB 50010-2010");
        mark.standardName = QStringLiteral("混凝土结构设计规范");
        mark.clause = {ClauseKind::Clause, QStringLiteral("4.1.3")};
        mark.page = 12;
        mark.clauseText = QStringLiteral("4.1.3 混凝土保护层厚度应符合下列规定。");
        // add returns the stored mark, and its id is what setNote takes.
        const std::optional<Bookmark> stored = store.add(mark);
        ASSERT_TRUE(stored);
        ASSERT_TRUE(store.setNote(stored->id, QStringLiteral("核对 S-12 图的保护层")));
    }
    // Taken after the marks were stored, so only what the tool does is compared.
    const QMap<QString, QByteArray> before = checksums(install.path());
    // The folder named another way finds the same marks.
    const ToolResult result = runTool({"bookmarks", install.path() + QStringLiteral("/")});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QString out = QString::fromUtf8(result.out);
    EXPECT_TRUE(out.contains(QStringLiteral("《混凝土结构设计规范》GB 50010-2010 第4.1.3条")))
        << result.out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("批注：核对 S-12 图的保护层")));
    BookmarkStore store(BookmarkStore::fileFor(install.path()));
    // The reader's own export of the stored marks is the expected output, compared character for
    // character.
    EXPECT_EQ(out, bookmarksMarkdown(store.all()));
    EXPECT_EQ(checksums(install.path()), before);
}

} // namespace
