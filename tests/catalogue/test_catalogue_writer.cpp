// The catalogue writer and the reader share one record type per row: what
// the writer stores from a record, the reader gives back as the same record.
#include "catalogue/BookProvider.h"
#include "catalogue/Catalogue.h"
#include "catalogue/CatalogueWriter.h"
#include "catalogue/SearchConditions.h"
#include "catalogue/TreeProvider.h"
#include "storage/PageCodec.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Every text differs from every other and every integer from every other,
// so that a field stored in another field's column shows.
const BookRecord kBook{
    .ID = 11,
    .Name = QStringLiteral("名称"),
    .TypeID = 3,
    .TypeName = QStringLiteral("类别"),
    .Num = QStringLiteral("GB 1-2020"),
    .BakNum = QStringLiteral("J 2-2020"),
    .AltNum = QStringLiteral("GBJ 3-89"),
    .ApproveDept = QStringLiteral("批准部门"),
    .ChiefDept = QStringLiteral("主管部门"),
    .ApproveDate = QStringLiteral("2020-01-02"),
    .StartDate = QStringLiteral("2020-03-04"),
    .ChiefUnit = QStringLiteral("主编单位"),
    .PartUnit = QStringLiteral("参编单位"),
    .Drafters = QStringLiteral("起草人"),
    .Path = QStringLiteral("\\books\\a.pdf"),
    .DataID = 13,
};
// Tree and node IDs differ from the book's and from each other, for the same reason as in kBook.
const TreeRecord kTree{.ID = 21, .Name = QStringLiteral("树")};
// kFolder sets no parent, so the reader lists it among the tree's first level, under parent 0.
const TreeNodeRecord kFolder{
    .ID = 31, .TreeID = 21, .Name = QStringLiteral("目录"), .TreeNodeTypeID = NodeType::Folder};
// A node type the reader does not name still opens the standard.
const TreeNodeRecord kNode{
    .ID = 32,
    .TreeID = 21,
    .Name = QStringLiteral("节点"),
    .ParentID = 31,
    .BookID = 11,
    .PgBegin = 4,
    .PgEnd = 5,
    .ImageID = 6,
    .TreeNodeTypeID = NodeType(7),
};

class CatalogueWriterRoundTrip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString plain = dir.filePath(QStringLiteral("plain.db"));
        {
            // The writer lives in its own scope so it is closed, after finish(), before the plain
            // file is encrypted.
            CatalogueWriter writer(plain, CatalogueWriterOptions{});
            writer.addCategory(kBook.TypeID, kBook.TypeName);
            writer.addBook(kBook);
            // Page 1 holds other text, so the full-text search must name page 2 alone.
            writer.addPage(kBook.ID, 1, QStringLiteral("前言"));
            writer.addPage(kBook.ID, 2, QStringLiteral("混凝土"));
            writer.addTree(kTree);
            writer.addNode(kFolder);
            writer.addNode(kNode);
            writer.finish();
        }
        // Created first so the encrypted catalogue file has a directory to go into.
        QDir(dir.path()).mkpath(QStringLiteral("data"));
        encryptCatalogueFile(plain, catalogueFileIn(dir.path()), testCataloguePassword());
        catalogue = std::make_unique<Catalogue>(dir.path(), testCataloguePassword());
    }

    QTemporaryDir dir;
    // Declared after dir, so the catalogue is destroyed before the temporary directory is removed.
    std::unique_ptr<Catalogue> catalogue;
};

TEST_F(CatalogueWriterRoundTrip, ReaderGivesBackTheRecordsWritten)
{
    const std::unique_ptr<BookRecord> book = catalogue->bookProvider()->bookRecord(kBook.ID);
    ASSERT_NE(book, nullptr);
    // Whole-record equality, so any field written to another field's column fails here.
    EXPECT_EQ(*book, kBook);

    TreeProvider &trees = *catalogue->treeProvider();
    EXPECT_EQ(trees.trees(), QList<TreeRecord>{kTree});
    EXPECT_EQ(trees.treeNodes(kTree.ID, 0), QList<TreeNodeRecord>{kFolder});
    // The node under the folder comes back with its node type unchanged, though the reader has no
    // name for it.
    EXPECT_EQ(trees.treeNodes(kTree.ID, kFolder.ID), QList<TreeNodeRecord>{kNode});
}

TEST_F(CatalogueWriterRoundTrip, SearchesFindTheWrittenStandard)
{
    TreeProvider &trees = *catalogue->treeProvider();
    const SqlCondition words = buildFullTextSearch(QStringLiteral("混凝土"), {})->condition;
    // Only page 2 holds the searched word, so one hit is expected, carrying the book's name.
    const QList<ContentHit> hits{ContentHit{.BookID = kBook.ID, .Name = kBook.Name, .Page = 2}};
    EXPECT_EQ(trees.searchContent(words), hits);
    // A catalogue search on field row 2 with the book's Num text must find this one book.
    const SqlCondition byNumber = buildCatalogueSearch({{2, kBook.Num}})->condition;
    const QList<BookHit> books{BookHit{.ID = kBook.ID, .Name = kBook.Name}};
    EXPECT_EQ(trees.searchBooks(byNumber), books);
}

} // namespace
