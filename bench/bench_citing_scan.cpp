// bench_citing_scan DIR NUMBER [RUNS]
//
// The information page's scan for the standards citing NUMBER (the
// catalogue's pages gone through in parts on the cores, each part's finds
// posted as they come), timed from its start until the last part is in,
// beside the full-text search the search dialog makes for the same words
// (TreeProvider::searchContent, split over the cores), on the catalogue of
// DIR (DIR/data/data.dat, the password from DIR/pelk.conf), made for
// instance with
//   pelk-tool generate-catalogue DIR/data/data.dat
// Runs alternate; the medians are compared as a ratio.
#include "BenchWait.h"

#include "catalogue/BookProvider.h"
#include "catalogue/Catalogue.h"
#include "catalogue/CitedStandards.h"
#include "catalogue/TreeProvider.h"
#include "platform/Settings.h"
#include "viewer/CitingScan.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: bench_citing_scan DIR NUMBER [RUNS]\n");
        return 2;
    }
    const QString dir = args.at(1);
    const int runs = args.size() > 3 ? args.at(3).toInt() : 5;
    const InstallKeys keys = readInstallKeys(settingsFileIn(dir));
    Catalogue catalogue(dir, keys.cataloguePassword);
    const QList<BookRecord> books = BookProvider(catalogue.connection()).standardNumbers();
    const CitedStandards standards(books);
    // A number the catalogue lacks is scanned for as if it held it.
    const std::optional<StandardNumber> number = parseStandardNumber(args.at(2));
    if (!number) {
        std::fprintf(stderr, "not a standard number\n");
        return 2;
    }
    const CitingTarget target = standards.citingTarget(args.at(2), QDate::currentDate())
                                    .value_or(CitingTarget{-1, *number, true});
    QHash<qint32, QString> numbers;
    for (const BookRecord &book : books)
        numbers.insert(book.ID, book.Num);
    const FullTextSearch search = citingPagesSearch(target.number);

    std::vector<double> scanMs, searchMs;
    int found = 0;
    qsizetype hits = 0;
    for (int run = -1; run < runs; ++run) { // one warm-up
        CitingScan scan;
        bool done = false;
        found = 0;
        QObject::connect(&scan, &CitingScan::found, [&found] { ++found; });
        QObject::connect(&scan, &CitingScan::finished, [&done] { done = true; });
        QObject::connect(&scan, &CitingScan::failed, [&done](const QString &message) {
            std::fprintf(stderr, "%s\n", qPrintable(message));
            done = true;
        });
        QElapsedTimer timer;
        timer.start();
        scan.start(*catalogue.connection(), target, numbers);
        waitFor([&done] { return done; }, 600000);
        const double scanned = double(timer.nsecsElapsed()) / 1e6;

        timer.restart();
        TreeProvider provider(catalogue.connection());
        hits = provider.searchContent(search.condition).size();
        const double searched = double(timer.nsecsElapsed()) / 1e6;
        if (run >= 0) {
            scanMs.push_back(scanned);
            searchMs.push_back(searched);
        }
    }
    std::printf("citing scan %.0f ms (%d standards), search %.0f ms (%lld pages), ratio %.2f\n",
                median(scanMs), found, median(searchMs), static_cast<long long>(hits),
                median(scanMs) / std::max(1.0, median(searchMs)));
    return 0;
}
