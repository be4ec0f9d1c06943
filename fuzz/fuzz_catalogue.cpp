// The catalogue as the reader reads it: the stored (encrypted) file opened
// through the page codec and the stored-name layer, and the reader's own
// statements run on it: the trees and two levels of their nodes, a standard's
// record, the start picture, a full-text search and a catalogue-field search.
// The texts read are made ready to show as the reader shows them.
//
// Whatever the file holds, the reader must answer or refuse with its
// wrapper's error, and leave the installation exactly as it found it: no file
// created, changed or removed beside the catalogue.
#include "FuzzSupport.h"

#include "catalogue/BookProvider.h"
#include "catalogue/Catalogue.h"
#include "catalogue/CatalogueError.h"
#include "catalogue/Database.h"
#include "catalogue/SearchConditions.h"
#include "catalogue/TreeProvider.h"

#include <QDir>
#include <QFile>
#include <cstddef>
#include <cstdint>

namespace
{

// Enough rows to walk every kind of node without one input of a million
// rows stalling the run.
constexpr int kRowsWalked = 8;

void walkNodes(TreeProvider &trees, qint32 treeId, qint32 parentId, int depth)
{
    const QList<TreeNodeRecord> nodes = trees.treeNodes(treeId, parentId);
    for (const TreeNodeRecord &node : nodes.first(std::min<qsizetype>(nodes.size(), kRowsWalked)))
        checkShownText(node.Name);
    if (depth > 0)
        for (const TreeNodeRecord &node :
             nodes.first(std::min<qsizetype>(nodes.size(), kRowsWalked)))
            walkNodes(trees, treeId, node.ID, depth - 1);
}

void readLikeTheReader(Catalogue &catalogue)
{
    TreeProvider &trees = *catalogue.treeProvider();
    const QList<TreeRecord> treeRows = trees.trees();
    for (const TreeRecord &tree :
         treeRows.first(std::min<qsizetype>(treeRows.size(), kRowsWalked))) {
        checkShownText(tree.Name);
        walkNodes(trees, tree.ID, 0, 1);
    }
    if (const std::unique_ptr<BookRecord> book = catalogue.bookProvider()->bookRecord(1))
        for (const QString &field :
             {book->TypeName, book->Name, book->Num, book->Path, book->ApproveDept, book->Drafters})
            checkShownText(field);
    (void)catalogue.loadPicture();

    static const FullTextSearch fullText =
        *buildFullTextSearch(QStringLiteral("混凝土 结构"), QStringLiteral("设计 施工"));
    (void)trees.searchContent(fullText.condition);
    (void)trees.countContentBooks(fullText.condition);

    static const CatalogueSearch fields = *buildCatalogueSearch(
        {FieldRow{0, QStringLiteral("规范")}, FieldRow{1, QStringLiteral("GB")}});
    (void)trees.searchBooks(fields.condition);
    (void)trees.countBooks(fields.condition);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QString installDir = fuzzScratchDir();
    static const QString dataDir = [] {
        QDir(installDir).mkpath(QStringLiteral("data"));
        return installDir + QStringLiteral("/data");
    }();
    const QByteArray stored(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString file = catalogueFileIn(installDir);
    writeScratchFile(file, stored);

    {
        Catalogue catalogue(installDir, fuzzKeys().cataloguePassword);
        try {
            readLikeTheReader(catalogue);
        } catch (const DatabaseError &error) {
            // a damaged or foreign file is refused with the wrapper's error,
            // which the user reads as a damaged catalogue file
            if (!catalogueErrorMessage(error).startsWith(QStringLiteral("目录文件 data.dat")))
                fuzzFinding(QStringLiteral("a catalogue error that does not name the file"));
        }
    }

    const QStringList entries = QDir(dataDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                        QDir::Hidden | QDir::System);
    if (entries != QStringList{QStringLiteral("data.dat")})
        fuzzFinding(QStringLiteral("the reader left files beside the catalogue: %1")
                        .arg(entries.join(QLatin1Char(' '))));
    QFile after(file);
    if (!after.open(QIODevice::ReadOnly) || after.readAll() != stored)
        fuzzFinding(QStringLiteral("the reader changed the catalogue file"));
    return 0;
}
