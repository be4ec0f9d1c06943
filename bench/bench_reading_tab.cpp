// bench_reading_tab [PDF] [--plain]
//
// What reading by clause costs when a standard opens: the viewer tab (page
// view, clause index, outline, margin marks, links) beside the page view
// alone and beside mutool, in the same run, on a long standard (by default
// the 300-page one bench_pdf_viewer typesets; bench/make-merged-standard.sh
// makes a 3,000-page one):
//   1. open to the first page drawn: the tab, the page view alone, and
//      "mutool draw" of page 1 at the same resolution, in turns (5 runs);
//      the index and the links must come after the first page shows;
//   2. the next page drawn once its neighbours are rendered (30 turns at
//      fit width), in the tab with its index and links made, and in the
//      page view alone;
//   3. a jump to a page not shown before: when its image is ready, and when
//      its links are, each from the jump (20 jumps, once the index is made).
// Run it with QT_QPA_PLATFORM=offscreen.
#include "BenchStandard.h"
#include "BenchWait.h"
#include "pageview/PageView.h"
#include "viewer/BookTab.h"
#include "viewer/ClauseBox.h"
#include "viewer/DocumentLoader.h"

#include <QApplication>
#include <QFileInfo>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cmath>
#include <memory>

namespace
{

// The first page drawn whole in a 1200x900 view: the viewer tab's way.
double openTabMs(QTabWidget &workspace, const QString &file, double *indexMs)
{
    auto *tab = new BookTab(&workspace);
    tab->attachTo(&workspace);
    workspace.setCurrentWidget(tab);
    QElapsedTimer timer;
    timer.start();
    tab->openFile(file);
    tab->pageView()->setZoomMode(PageView::ZoomMode::WholePage);
    PageView *view = tab->pageView();
    waitFor([&] { return !view->isOpening() && view->hasPageImage(view->renderParams(0)); });
    view->viewport()->repaint();
    const double first = msSince(timer);
    waitFor([&] { return tab->clauseBox()->hasIndex(); }, 600000);
    *indexMs = msSince(timer);
    delete tab;
    return first;
}

double openViewMs(const QString &file, bool plain, QString *dpi)
{
    PageView view;
    view.resize(1200, 900);
    view.show();
    QElapsedTimer timer;
    timer.start();
    view.openDocument(openStandard(file, plain));
    view.setZoomMode(PageView::ZoomMode::WholePage);
    waitFor([&] { return !view.isOpening() && view.hasPageImage(view.renderParams(0)); });
    view.viewport()->repaint();
    const double ms = msSince(timer);
    const PdfRenderParams params = view.renderParams(0);
    *dpi = QString::number(int(std::lround(params.scale * params.dpr * 72)));
    return ms;
}

// The median time to draw the next page, its neighbours rendered first.
double turnMedianMs(PageView &view)
{
    view.setZoomMode(PageView::ZoomMode::FitWidth);
    std::vector<double> turns;
    for (int page = 1; page <= 30; ++page) {
        view.setPageNumber(page);
        waitFor([&] {
            return view.hasPageImage(view.renderParams(page - 1)) &&
                   view.hasPageImage(view.renderParams(page));
        });
        QElapsedTimer timer;
        timer.start();
        view.setPageNumber(page + 1);
        view.viewport()->repaint();
        turns.push_back(msSince(timer));
    }
    return median(turns);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QString pdfPath = QStringLiteral("/tmp/pelk-bench-standard.pdf");
    bool plain = false;
    for (const QString &arg : app.arguments().mid(1)) {
        if (arg == QLatin1String("--plain"))
            plain = true;
        else
            pdfPath = arg;
    }
    if (!QFileInfo::exists(pdfPath)) {
        std::printf("typesetting %s ...\n", qPrintable(pdfPath));
        typesetStandard(pdfPath, 300, 7);
    }
    QTemporaryDir dir;
    const QString file = plain ? pdfPath : dir.filePath(QStringLiteral("standard"));
    if (!plain)
        writeEnciphered(pdfPath, file);
    DocumentLoader::setDocumentKey(benchKey);
    QTabWidget workspace;
    workspace.resize(1200, 900);
    workspace.show();
    QApplication::processEvents();

    // 1. Opening.
    std::vector<double> tabTimes, viewTimes, mutoolTimes, indexTimes;
    for (int run = 0; run < 5; ++run) {
        double indexMs = 0;
        tabTimes.push_back(openTabMs(workspace, file, &indexMs));
        indexTimes.push_back(indexMs);
        QString dpi;
        viewTimes.push_back(openViewMs(file, plain, &dpi));
        mutoolTimes.push_back(
            mutoolMs({"draw", "-q", "-o", "/dev/null", "-r", dpi, pdfPath, "1"}, 1));
    }
    std::printf("open to first page drawn (median of 5, in turns): viewer tab %.1f ms, page view "
                "alone %.1f ms, mutool draw page 1 %.1f ms; tab/mutool %.2f, tab/view %.2f; "
                "clause index ready %.0f ms after the open\n",
                median(tabTimes), median(viewTimes), median(mutoolTimes),
                median(tabTimes) / median(mutoolTimes), median(tabTimes) / median(viewTimes),
                median(indexTimes));

    // 2. and 3. in a tab whose index and links are made.
    auto *tab = new BookTab(&workspace);
    tab->attachTo(&workspace);
    workspace.setCurrentWidget(tab);
    tab->openFile(file);
    waitFor([&] { return tab->clauseBox()->hasIndex(); }, 600000);
    PageView *view = tab->pageView();
    const double tabTurn = turnMedianMs(*view);
    PageView alone;
    alone.resize(1200, 900);
    alone.show();
    alone.openDocument(openStandard(file, plain));
    waitFor([&] { return !alone.isOpening(); });
    const double viewTurn = turnMedianMs(alone);
    std::printf("next page drawn, neighbours rendered (median of 30, fit width): viewer tab "
                "%.2f ms, page view alone %.2f ms; ratio %.2f\n",
                tabTurn, viewTurn, tabTurn / viewTurn);

    std::vector<double> imageTimes, linkTimes, linkCounts;
    for (int jump = 0; jump < 20; ++jump) {
        const int page = 60 + jump * 11; // far from the pages shown before
        if (page > view->pageCount())
            break;
        double linksAt = -1;
        QElapsedTimer timer;
        const QMetaObject::Connection found =
            QObject::connect(view, &PageView::linksFound, [&](int index) {
                if (index == page - 1 && linksAt < 0)
                    linksAt = msSince(timer);
            });
        timer.start();
        view->setPageNumber(page);
        waitFor([&] { return view->hasPageImage(view->renderParams(page - 1)); });
        imageTimes.push_back(msSince(timer));
        waitFor([&] { return linksAt >= 0; }, 10000);
        QObject::disconnect(found);
        linkTimes.push_back(linksAt);
        const QList<PageLink> *links = view->linksOf(page - 1);
        linkCounts.push_back(links ? links->size() : 0);
    }
    std::printf("a jump to a page not shown before (median of %zu): image ready %.1f ms, links "
                "ready %.1f ms after the jump (%.0f links a page); links - image %.1f ms\n",
                imageTimes.size(), median(imageTimes), median(linkTimes), median(linkCounts),
                median(linkTimes) - median(imageTimes));
    delete tab;
    return 0;
}
