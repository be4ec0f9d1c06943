// A reader's marks written in a loop, for the tests that kill it or run two
// at once: marks_writer FILE PREFIX COUNT. For each i it adds the bookmark
// of clause PREFIX.0.i, then gives it a note of several lines, and after each
// committed change writes "a i" or "n i" on standard output, unbuffered, so
// that whoever kills it knows what was done.
#include "marks/BookmarkStore.h"

#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

namespace
{

void report(const char *what, int i)
{
    char line[32];
    const int length = std::snprintf(line, sizeof line, "%s %d\n", what, i);
    if (::write(STDOUT_FILENO, line, size_t(length)) != length)
        _exit(3);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    BookmarkStore store(QString::fromLocal8Bit(argv[1]));
    if (!store.isOpen())
        return 1;
    const QString prefix = QString::fromLocal8Bit(argv[2]);
    const int count = std::atoi(argv[3]);
    for (int i = 0; i < count; ++i) {
        Bookmark mark;
        mark.standardNumber = QStringLiteral("GB 1-2000");
        mark.standardName = QStringLiteral("试验标准");
        mark.clause = {ClauseKind::Clause, QStringLiteral("%1.0.%2").arg(prefix).arg(i)};
        mark.clauseText = QStringLiteral("条文 %1").arg(i);
        const std::optional<Bookmark> stored = store.add(mark);
        if (!stored)
            return 1;
        report("a", i);
        if (!store.setNote(stored->id, QStringLiteral("批注 %1\n第二行, \"引号\"").arg(i)))
            return 1;
        report("n", i);
    }
    return 0;
}
