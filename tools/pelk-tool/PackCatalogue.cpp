/*
 * Builds the unencrypted catalogue file of a pack from a checked manifest and the page texts. The
 * writer takes its page size from the manifest. addRows then adds the categories, each book
 * followed by its pages, the trees, the nodes and the optional picture, and the file is finished.
 * Its header is then checked against the old engine with the same page size. A CatalogueWriteError
 * surfaces as ToolError.
 */
#include "PackCatalogue.h"

#include "ToolContext.h"
#include "catalogue/CatalogueWriter.h"

namespace
{

void addRows(CatalogueWriter &writer, const CatalogueContent &content)
{
    const PackManifest &manifest = content.manifest;
    for (const PackCategory &category : manifest.categories)
        writer.addCategory(category.id, category.name);
    for (const PackBook &book : manifest.books) {
        writer.addBook(book.record);
        // A book with no entry in pageTexts gets no pages. List index 0 is stored as page 1, index
        // 1 as page 2, and so on.
        const QStringList pages = content.pageTexts.value(book.record.ID);
        for (int page = 0; page < pages.size(); ++page)
            writer.addPage(book.record.ID, page + 1, pages.at(page));
    }
    for (const TreeRecord &tree : manifest.trees)
        writer.addTree(tree);
    for (const PackNode &node : manifest.nodes)
        writer.addNode(node.record);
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
