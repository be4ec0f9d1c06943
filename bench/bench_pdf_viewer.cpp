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

const QStringList clauses = {
    QStringLiteral(
        "混凝土结构构件的设计应根据建筑的使用功能、设计使用年限和环境条件，合理选择结构方案。"),
    QStringLiteral(
        "钢筋混凝土框架梁的截面高度宜按计算跨度的十分之一至十八分之一确定，并应满足刚度要求。"),
    QStringLiteral("地基基础设计应根据地基复杂程度、建筑物规模和功能特征，分为三个设计等级。"),
    QStringLiteral(
        "砌体结构房屋的层数和总高度不应超过本规范规定的限值，横墙较少的房屋应适当降低。"),
    QStringLiteral("钢结构构件的连接应采用可靠的构造措施，焊缝质量等级应按结构的重要性确定。"),
    QStringLiteral("位于抗震设防烈度为八度及以上地区的建筑，其结构体系应具有明确的计算简图和合理的"
                   "地震作用传递途径。"),
    QStringLiteral("施工单位应按照批准的施工组织设计组织施工，并对隐蔽工程进行验收和记录。"),
    QStringLiteral("屋面防水等级和设防要求应根据建筑物的类别、重要程度和使用功能确定。"),
};

// Typesets a long standard: a clause text column and a figure (a scanned
// look, so that the file has the size of real standards) on every page.
void typesetStandard(const QString &path, int pages, int noise)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    writer.setResolution(300);
    QPainter painter(&writer);
    QFont font(QStringLiteral("WenQuanYi Zen Hei"));
    font.setPointSizeF(10.5);
    painter.setFont(font);
    QRandomGenerator random(7);
    const QRect area(0, 0, writer.width(), writer.height());
    for (int page = 1; page <= pages; ++page) {
        if (page > 1)
            writer.newPage();
        QString text = QStringLiteral("%1.%2 第%3页\n").arg(page / 10 + 1).arg(page % 10).arg(page);
        for (int i = 0; i < 14; ++i)
            text += clauses.at(int(random.bounded(clauses.size() - (page % 5 == 0 ? 0 : 3)))) +
                    (i % 3 == 2 ? QStringLiteral("\n") : QString());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        painter.drawText(QRectF(area.left(), area.top(), area.width(), area.height() * 0.55), text,
                         option);
        QImage figure(620, 380, QImage::Format_RGB32);
        for (int y = 0; y < figure.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(figure.scanLine(y));
            for (int x = 0; x < figure.width(); ++x) {
                const int shade = 170 + (x * y / 97 + page * 13) % 60 + int(random.bounded(noise));
                line[x] = qRgb(shade, shade - 8, shade - 16);
            }
        }
        painter.drawImage(
            QRectF(area.left(), area.height() * 0.6, area.width(), area.height() * 0.38), figure);
    }
}

double msSince(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// The wall time of one mutool run, in milliseconds (median of `runs`).
double mutoolMs(const QStringList &arguments, int runs = 3)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QProcess process;
        QElapsedTimer timer;
        timer.start();
        process.start(QStringLiteral("mutool"), arguments);
        if (!process.waitForFinished(600000) || process.exitCode() != 0) {
            std::fprintf(stderr, "mutool %s failed\n", qPrintable(arguments.join(' ')));
            return -1;
        }
        times.push_back(msSince(timer));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// CPU time of the calling thread: what the work cost, without the time
// other processes had the processor.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

const DesKey benchKey{0x50, 0x45, 0x4c, 0x4b, 0x62, 0x65, 0x6e, 0x63};

// The standard file opened as the viewer tab opens it.
SharedDocumentSource openStandard(const QString &path, bool plain)
{
    if (plain)
        return std::make_shared<FileSource>(path);
    return openEncipheredDocument(path, benchKey);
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
    if (!plain) {
        const QByteArray pdf = source.readAll();
        QByteArray enciphered(pdf.size(), '\0');
        encipherBuffer(reinterpret_cast<const std::uint8_t *>(pdf.constData()),
                       reinterpret_cast<std::uint8_t *>(enciphered.data()),
                       std::int32_t(pdf.size()), benchKey);
        QFile out(standardFile);
        out.open(QIODevice::WriteOnly);
        out.write(enciphered);
    }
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
