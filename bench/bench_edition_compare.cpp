// bench_edition_compare [PAGES]: two editions of PAGES pages each (default
// 300, 30 clause lines a page, texts of varied words), the newer with a
// clause inserted in every tenth section (renumbering the rest of it), one
// in fifty removed and one in twenty reworded. Prints the time to index
// both editions' page texts (what the reader does once it has read them),
// the time to compare them clause by clause, and the ratio. A plain
// binary, run by hand.
#include "pdf/EditionCompare.h"

#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>
#include <random>

namespace
{

const char *const kWords[] = {"混凝土", "强度等级", "钢筋", "锚固长度", "应按", "规定", "采用",
                              "构件",   "设计",     "荷载", "不应小于", "不宜", "计算", "确定",
                              "截面",   "受拉",     "受压", "抗震",     "等级", "验算"};

QString sentence(std::mt19937 &random)
{
    QString text;
    const int words = std::uniform_int_distribution<int>(8, 30)(random);
    for (int w = 0; w < words; ++w)
        text += QString::fromUtf8(kWords[std::uniform_int_distribution<int>(0, 19)(random)]);
    return text + QStringLiteral("。");
}

struct Clause {
    QString text;
    int section;
};

QList<ClausePage> pagesOf(const QList<Clause> &clauses)
{
    QList<ClausePage> pages;
    ClausePage page;
    int section = -1, clause = 0;
    for (const Clause &c : clauses) {
        if (c.section != section) {
            section = c.section;
            clause = 0;
        }
        const QString line =
            QStringLiteral("%1.%2.%3 ").arg(section / 20 + 1).arg(section % 20 + 1).arg(++clause) +
            c.text;
        if (!page.text.isEmpty())
            page.text += QLatin1Char('\n');
        page.lineStarts.append(int(page.text.size()));
        page.text += line;
        if (page.lineStarts.size() == 30) {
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
    const int pages = argc > 1 ? std::atoi(argv[1]) : 300;
    std::mt19937 random(20261213);
    QList<Clause> older;
    for (int i = 0; i < pages * 30; ++i)
        older.append({sentence(random), i / 12});
    QList<Clause> newer;
    for (int i = 0; i < older.size(); ++i) {
        const Clause &c = older.at(i);
        if (i % 50 == 7)
            continue; // removed
        if (i % 120 == 3)
            newer.append({sentence(random), c.section}); // inserted
        Clause kept = c;
        if (i % 20 == 11)
            kept.text.replace(0, 3, QStringLiteral("修改后"));
        newer.append(kept);
    }
    const QList<ClausePage> olderPages = pagesOf(older);
    const QList<ClausePage> newerPages = pagesOf(newer);

    QElapsedTimer timer;
    timer.start();
    const ClauseIndex olderIndex = ClauseIndex::build(olderPages);
    const ClauseIndex newerIndex = ClauseIndex::build(newerPages);
    const qint64 indexing = timer.nsecsElapsed();
    timer.restart();
    const EditionComparison comparison = compareEditions(olderIndex, newerIndex);
    const qint64 comparing = timer.nsecsElapsed();
    std::printf("%d + %d pages, %lld + %lld clauses: %s\n", int(olderPages.size()),
                int(newerPages.size()), qlonglong(older.size()), qlonglong(newer.size()),
                comparison.summary().toUtf8().constData());
    std::printf("indexing both: %.3f s, comparing: %.3f s, ratio %.2f\n", indexing / 1e9,
                comparing / 1e9, double(comparing) / double(indexing));
    return 0;
}
