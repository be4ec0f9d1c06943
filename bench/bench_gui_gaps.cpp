// bench_gui_gaps [PAGES]
//
// The wall-clock side of what the tests state in CPU time and loop turns:
// a page viewer opens a document whose page sizes MuPDF reads for seconds
// (PAGES empty pages, 400000 by default) while a 50 ms timer ticks on the
// GUI thread. Prints the opening time, the longest gap between two ticks
// and that gap as a multiple of the tick: near 1 when the GUI thread stays
// free. On a busy machine the gap grows with the load; compare runs on the
// same machine. Run it with QT_QPA_PLATFORM=offscreen.
#include "BenchWait.h"
#include "pageview/ManyPagesPdf.h"
#include "pageview/PageView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int pages = argc > 1 ? std::max(1, atoi(argv[1])) : 400000;
    const QByteArray pdf = makeManyPagesPdf(pages);
    PageView viewer;
    viewer.resize(600, 800);
    viewer.show();

    constexpr int tickMs = 50;
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout,
                     [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    ticks.start(tickMs);
    QElapsedTimer opening;
    opening.start();
    sinceTick.start();
    viewer.openDocument(pdf);
    if (!waitFor([&] { return viewer.pageCount() == pages; }, 600000)) {
        std::fprintf(stderr, "the document did not open\n");
        return 1;
    }
    longestGap = std::max(longestGap, sinceTick.elapsed());
    std::printf("%d pages: opened in %lld ms; longest gap between %d ms ticks %lld ms "
                "(%.1f ticks)\n",
                pages, static_cast<long long>(opening.elapsed()), tickMs,
                static_cast<long long>(longestGap), double(longestGap) / tickMs);
    return 0;
}
