// pelk-tool bookmarks DIR
// Prints the user's bookmarks of the installation DIR as Markdown, the same
// text the reader's 导出书签… writes, from the same file of the user's data
// folder. Nothing when there are none; nothing is written into DIR, and no
// marks file is made when there is none.
#include "Commands.h"
#include "marks/BookmarkExport.h"
#include "marks/BookmarkStore.h"

#include <QFileInfo>
#include <cstdio>

int cmdBookmarks(const ToolContext &, const QStringList &args)
{
    if (args.size() != 1)
        throw ToolError(QStringLiteral("usage: bookmarks DIR"));
    const QString file = BookmarkStore::fileFor(args.at(0));
    if (!QFileInfo::exists(file))
        return 0;
    BookmarkStore store(file);
    if (!store.isOpen())
        throw ToolError(store.message());
    if (!store.message().isEmpty())
        std::fprintf(stderr, "pelk-tool: %s\n", store.message().toUtf8().constData());
    const QString text = bookmarksMarkdown(store.all());
    std::fputs(text.toUtf8().constData(), stdout);
    return 0;
}
