// bench_clause_index [LINES...]: ClauseIndex::build on synthetic pages of
// numbered clause lines, 40 lines a page, with a number named in a sentence
// at a line start now and then, as long standards have them. Prints the
// time to build the index for each count of lines (default 10,000, 30,000,
// 100,000 and 300,000): the time should grow with the lines, not with their
// square. A plain binary, run by hand.
#include "pdf/ClauseIndex.h"

#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>

namespace
{

QList<ClausePage> syntheticPages(int lines)
{
    QList<ClausePage> pages;
    ClausePage page;
    int chapter = 1, section = 1, clause = 1;
    for (int line = 0; line < lines; ++line) {
        QString text;
        if (line % 17 == 5) // a line that starts with a number a sentence names
            text = QStringLiteral("%1.%2.%3条的规定。\n").arg(chapter).arg(section).arg(1);
        else
            text = QStringLiteral("%1.%2.%3 混凝土强度等级应按立方体抗压强度标准值确定。\n")
                       .arg(chapter)
                       .arg(section)
                       .arg(clause++);
        if (clause > 99) { // numbers of one or two digits, as printed
            clause = 1;
            if (++section > 40) {
                section = 1;
                ++chapter;
            }
        }
        page.lineStarts.append(int(page.text.size()));
        page.lineTops.append(float(page.lineStarts.size() * 18));
        page.text += text;
        if (page.lineStarts.size() == 40) {
            pages.append(page);
            page = ClausePage();
        }
    }
    if (!page.lineStarts.isEmpty())
        pages.append(page);
    return pages;
}

} // namespace

int main(int argc, char **argv)
{
    QList<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.append(QString::fromLocal8Bit(argv[i]).toInt());
    if (counts.isEmpty())
        counts = {10000, 30000, 100000, 300000};
    for (const int lines : counts) {
        const QList<ClausePage> pages = syntheticPages(lines);
        QElapsedTimer clock;
        clock.start();
        const ClauseIndex index = ClauseIndex::build(pages);
        const qint64 ms = clock.elapsed();
        std::printf("%7d clause lines, %5lld pages: %7lld ms, %lld items\n", lines,
                    qlonglong(pages.size()), qlonglong(ms), qlonglong(index.items().size()));
    }
    return 0;
}
