#include "PackCatalogue.h"

#include "catalogue/CatalogueWriter.h"
#include "ToolContext.h"

namespace
{

void addRows(CatalogueWriter &writer, const CatalogueContent &content)
{
    const PackManifest &manifest = content.manifest;
    for (const PackCategory &category : manifest.categories)
        writer.addCategory(category.id, category.name);
    for (const PackBook &book : manifest.books) {
        writer.addBook({book.id, book.name, book.typeId, book.num, book.bakNum, book.altNum,
                        book.approveDept, book.chiefDept, book.approveDate, book.startDate,
                        book.chiefUnit, book.partUnit, book.drafters, book.path, book.dataId});
        const QStringList pages = content.pageTexts.value(book.id);
        for (int page = 0; page < pages.size(); ++page)
            writer.addPage(book.id, page + 1, pages.at(page));
    }
    for (const PackTree &tree : manifest.trees)
        writer.addTree(tree.id, tree.name);
    for (const PackNode &node : manifest.nodes)
        writer.addNode({node.id, node.treeId, node.parentId, node.name, node.bookId, node.pgBegin,
                        node.pgEnd, node.imageId, node.typeId});
    if (!content.picture.isEmpty())
        writer.addPicture(content.picture);
}

} // namespace

void writePlainCatalogue(const QString &file, const CatalogueContent &content)
{
    try {
        CatalogueWriterOptions options;
        options.pageSize = content.manifest.pageSize;
        CatalogueWriter writer(file, options);
        addRows(writer, content);
        writer.finish();
        checkOldEngineHeader(file, content.manifest.pageSize);
    } catch (const CatalogueWriteError &error) {
        throw ToolError(QString::fromUtf8(error.what()));
    }
}
