// bench_pdf_viewer [PDF] [--plain] [--no-find] [--word WORD] [--tabs N]
//
// Times the page viewer on a long standard, each figure beside what the
// same work costs through MuPDF's own command-line tool (mutool, Debian
// package mupdf-tools) on the same file in the same run:
//   - opening the standard file, openDocument and the first page drawn,
//     beside "mutool draw" of page 1 at the same resolution;
//   - turning to the next page once its neighbours are pre-rendered: the
//     time to draw the view (one frame is 16 ms), beside "mutool draw" of
//     that page alone;
//   - a find of a Chinese word over the whole document, read cold (no page
//     text known), warm, and by a finder (the find panel's) a second after
//     it was made (it reads ahead), beside "mutool draw -F txt" of the whole file;
//   - the clause index made when the standard opens, beside the cold find;
//   - N viewers (tabs) open on the document, each with its own source as
//     each tab has: resident memory growth beside N times the document's
//     size plus the page image cache's bound.
// Without PDF it typesets a 300-page standard of about 30 MB into
// /tmp/pelk-bench-standard.pdf (once) and uses that; any PDF may be given
// (bench/make-merged-standard.sh makes a long one). The viewer reads an
// enciphered copy of it, as a library stores standards, or with --plain
// the PDF itself; --no-find leaves out the find and the clause index. Run it with
// QT_QPA_PLATFORM=offscreen.
#include "BenchStandard.h"
#include "BenchWait.h"
#include "crypto/Des.h"
#include "crypto/DocumentFile.h"
#include "pageview/PageView.h"
#include "pageview/PdfFinder.h"
#include "pdf/ClauseIndex.h"
#include "platform/FileSource.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextOption>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace
{

const QString defaultWord = QStringLiteral("抗震设防");

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QString pdfPath;
    QString word = defaultWord;
    int tabs = 40;
    bool plain = false;
    bool find = true;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--word") && i + 1 < args.size())
            word = args[++i];
        else if (args[i] == QLatin1String("--plain"))
            plain = true;
        else if (args[i] == QLatin1String("--no-find"))
            find = false;
        else if (args[i] == QLatin1String("--typeset-sample") && i + 2 < args.size()) {
            // --typeset-sample PAGES NOISE: for tuning the size of the standard
            typesetStandard(QStringLiteral("/tmp/pelk-bench-sample.pdf"), args[i + 1].toInt(),
                            args[i + 2].toInt());
            return 0;
        } else if (args[i] == QLatin1String("--tabs") && i + 1 < args.size())
            tabs = args[++i].toInt();
        else
            pdfPath = args[i];
    }
    if (pdfPath.isEmpty()) {
        pdfPath = QStringLiteral("/tmp/pelk-bench-standard.pdf");
        if (!QFileInfo::exists(pdfPath)) {
            std::printf("typesetting %s ...\n", qPrintable(pdfPath));
            typesetStandard(pdfPath, 300, 7);
        }
    }
    QFile source(pdfPath);
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(pdfPath));
        return 1;
    }
    const qint64 pdfBytes = source.size();
    QTemporaryDir dir;
    const QString standardFile = plain ? pdfPath : dir.filePath(QStringLiteral("standard"));
    if (!plain)
        writeEnciphered(pdfPath, standardFile);
    std::printf("document: %s, %.1f MB, %s\n", qPrintable(pdfPath), pdfBytes / 1048576.0,
                plain ? "read as it is" : "read enciphered");

    // 1. Open to the first page drawn (whole page in a 1200x900 view), each
    // open followed by a mutool run, so that both meet the same load.
    std::vector<double> openTimes, readTimes, openCallTimes, mutoolTimes;
    QString dpi;
    for (int run = 0; run < 5; ++run) {
        auto viewer = std::make_unique<PageView>();
        viewer->resize(1200, 900);
        viewer->show();
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        SharedDocumentSource opened = openStandard(standardFile, plain);
        readTimes.push_back(msSince(timer));
        viewer->openDocument(std::move(opened));
        viewer->setZoomMode(PageView::ZoomMode::WholePage);
        openCallTimes.push_back(msSince(timer) - readTimes.back());
        waitFor([&] { return !viewer->isOpening(); });
        viewer->setPageNumber(1);
        waitFor([&] { return viewer->hasPageImage(viewer->renderParams(0)); });
        viewer->viewport()->repaint();
        openTimes.push_back(msSince(timer));
        const double firstPageDpi =
            viewer->renderParams(0).scale * viewer->renderParams(0).dpr * 72;
        dpi = QString::number(int(std::lround(firstPageDpi)));
        viewer.reset();
        mutoolTimes.push_back(
            mutoolMs({"draw", "-q", "-o", "/dev/null", "-r", dpi, pdfPath, "1"}, 1));
    }
    const double mutoolFirst = median(mutoolTimes);
    std::printf("open to first page drawn: %.1f ms (median of 5, in turns with mutool; runs %.1f "
                ".. %.1f; of it: "
                "opening the file %.1f ms, openDocument call %.1f ms); "
                "mutool draw page 1 at %s dpi: %.1f ms; ratio %.2f\n",
                median(openTimes), *std::min_element(openTimes.begin(), openTimes.end()),
                *std::max_element(openTimes.begin(), openTimes.end()), median(readTimes),
                median(openCallTimes), qPrintable(dpi), mutoolFirst,
                median(openTimes) / mutoolFirst);

    // 2. The next page, its neighbours pre-rendered (fit width, as users read).
    {
        PageView viewer;
        viewer.resize(1200, 900);
        viewer.show();
        viewer.openDocument(openStandard(standardFile, plain));
        viewer.setZoomMode(PageView::ZoomMode::FitWidth);
        waitFor([&] { return !viewer.isOpening(); });
        std::vector<double> turnTimes, turnCpu;
        std::vector<double> waits;
        for (int page = 1; page <= 30; ++page) {
            viewer.setPageNumber(page);
            QElapsedTimer waited;
            waited.start();
            // The reader reads for a moment: the neighbours render meanwhile.
            waitFor([&] {
                return viewer.hasPageImage(viewer.renderParams(page - 1)) &&
                       viewer.hasPageImage(viewer.renderParams(page));
            });
            waits.push_back(msSince(waited));
            QElapsedTimer timer;
            timer.start();
            const double cpuBefore = threadCpuMs();
            viewer.setPageNumber(page + 1);
            viewer.viewport()->repaint();
            turnTimes.push_back(msSince(timer));
            turnCpu.push_back(threadCpuMs() - cpuBefore);
        }
        const double fitDpi = viewer.renderParams(1).scale * viewer.renderParams(1).dpr * 72;
        const double mutoolPage =
            mutoolMs({"draw", "-q", "-o", "/dev/null", "-r",
                      QString::number(int(std::lround(fitDpi))), pdfPath, "2"});
        const long slow =
            std::count_if(turnTimes.begin(), turnTimes.end(), [](double ms) { return ms > 16; });
        std::printf("next page drawn (neighbours pre-rendered, fit width %d dpi): median %.2f ms, "
                    "max %.2f ms, %ld of 30 turns over 16 ms (GUI thread CPU: median %.2f ms, "
                    "max %.2f ms); mutool draw of one page: %.1f ms\n",
                    int(std::lround(fitDpi)), median(turnTimes),
                    *std::max_element(turnTimes.begin(), turnTimes.end()), slow, median(turnCpu),
                    *std::max_element(turnCpu.begin(), turnCpu.end()), mutoolPage);
    }

    // 3. A find over the whole document, cold and warm.
    if (find) {
        PageView viewer;
        viewer.openDocument(openStandard(standardFile, plain));
        waitFor([&] { return !viewer.isOpening(); });
        QList<int> pages;
        bool done = false;
        QObject::connect(&viewer, &PageView::findFinished,
                         [&](const QString &, const QList<int> &hits) {
                             pages = hits;
                             done = true;
                         });
        QElapsedTimer timer;
        timer.start();
        viewer.findAllAsync(word);
        waitFor([&] { return done; }, 600000);
        const double cold = msSince(timer);
        done = false;
        timer.restart();
        viewer.findAllAsync(word);
        waitFor([&] { return done; });
        const double warm = msSince(timer);
        // The find panel's way: a finder made when the panel opens reads
        // ahead while the user types (a second, say).
        PdfFinder finder(openStandard(standardFile, plain));
        finder.readAhead();
        QObject::connect(&finder, &PdfFinder::finished,
                         [&](quint64, const QString &, const QList<int> &) { done = true; });
        QElapsedTimer typing;
        typing.start();
        waitFor([&] { return typing.elapsed() >= 1000; });
        done = false;
        timer.restart();
        finder.find(word, 1);
        waitFor([&] { return done; }, 600000);
        const double panel = msSince(timer);
        const double mutoolText =
            mutoolMs({"draw", "-q", "-F", "txt", "-o", "/dev/null", pdfPath}, 1);
        std::printf("find \"%s\" in all %d pages: %lld hits, cold %.1f ms, warm %.1f ms, "
                    "find panel's finder asked 1 s after it was made %.1f ms; "
                    "mutool draw -F txt of the whole file: %.1f ms; ratio (cold) %.2f\n",
                    qPrintable(word), viewer.pageCount(), qlonglong(pages.size()), cold, warm,
                    panel, mutoolText, cold / mutoolText);

        // The clause index the viewer builds when a standard opens, beside
        // a cold find by a new finder (as the view's first find is), taken
        // in turns, each first every other time, so that a busy machine and
        // MuPDF's shared store weigh on both alike.
        std::vector<double> indexTimes, coldTimes, buildTimes;
        qsizetype items = 0;
        const auto timeColdFind = [&] {
            PdfFinder cold(openStandard(standardFile, plain));
            QObject::connect(&cold, &PdfFinder::finished,
                             [&](quint64, const QString &, const QList<int> &) { done = true; });
            done = false;
            timer.restart();
            cold.find(word, 1);
            waitFor([&] { return done; }, 600000);
            coldTimes.push_back(msSince(timer));
        };
        const auto timeIndex = [&] {
            PdfFinder indexer(openStandard(standardFile, plain));
            std::optional<ClauseIndex> index;
            QObject::connect(&indexer, &PdfFinder::clauseIndexReady,
                             [&](const ClauseIndex &made, qint64 ms) {
                                 index = made;
                                 buildTimes.push_back(double(ms));
                             });
            timer.restart();
            indexer.buildClauseIndex();
            waitFor([&] { return index.has_value(); }, 600000);
            indexTimes.push_back(msSince(timer));
            items = index ? index->items().size() : 0;
        };
        for (int run = 0; run < 6; ++run) {
            if (run % 2 == 0) {
                timeColdFind();
                timeIndex();
            } else {
                timeIndex();
                timeColdFind();
            }
        }
        std::printf("clause index: %lld items, ready %.1f ms after the standard opened (every "
                    "page read cold), of which making the index from the read texts %.0f ms; "
                    "a cold find by a new finder %.1f ms (medians of 6 taken in turns); "
                    "ratio %.2f\n",
                    qlonglong(items), median(indexTimes), median(buildTimes), median(coldTimes),
                    median(indexTimes) / median(coldTimes));
    }

    // 4. Many tabs open on the document: viewers in one window, one shown
    // at a time, as the workspace's tabs are.
    if (tabs > 0) {
        QWidget window;
        window.resize(1200, 900);
        window.show();
        QApplication::processEvents();
        const long before = residentKb();
        std::vector<std::unique_ptr<PageView>> viewers;
        for (int i = 0; i < tabs; ++i) {
            if (!viewers.empty())
                viewers.back()->hide();
            auto viewer = std::make_unique<PageView>(&window);
            viewer->resize(1200, 900);
            viewer->show();
            viewer->openDocument(openStandard(standardFile, plain));
            viewer->setZoomMode(PageView::ZoomMode::WholePage);
            waitFor([&] { return !viewer->isOpening(); });
            waitFor([&] { return viewer->hasPageImage(viewer->renderParams(0)); });
            viewers.push_back(std::move(viewer));
        }
        QApplication::processEvents();
        const long after = residentKb();
        const double growthMb = (after - before) / 1024.0;
        const double allowedMb =
            tabs * pdfBytes / 1048576.0 + PageView::imageCacheBound() / 1048576.0;
        std::printf("%d viewers open: resident memory grew %.0f MB; bar: %d x %.1f MB + cache "
                    "bound %.0f MB = %.0f MB; ratio %.2f\n",
                    tabs, growthMb, tabs, pdfBytes / 1048576.0,
                    PageView::imageCacheBound() / 1048576.0, allowedMb, growthMb / allowedMb);
    }
    return 0;
}
