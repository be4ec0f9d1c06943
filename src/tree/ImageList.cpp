#include "tree/ImageList.h"

const QIcon &ImageList::icon(int index) const
{
    static const QIcon none;
    if (index < 0 || index >= m_icons.size())
        return none;
    return m_icons.at(index);
}

// The resource lives in a static library, where nothing else would pull it
// in; Q_INIT_RESOURCE has to be used from the global namespace.
static void initTreeImages()
{
    Q_INIT_RESOURCE(tree_images);
}

ImageList makeTreeImageList()
{
    initTreeImages();
    static const char *const files[] = {
        "folder-closed", "folder-open", "book-result", "page-hit",
        "book",          "category",    "series",      "appendix",
    };
    ImageList treeIcons{QSize(16, 16)};
    for (const char *file : files)
        treeIcons.add(QIcon(QStringLiteral(":/tree/images/%1.svg").arg(QLatin1String(file))));
    return treeIcons;
}
