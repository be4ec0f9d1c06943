// Printing to a PDF file both ways on a standard of the sample library:
// page images at the printer's resolution (what a printer gets) and the
// document's own pages copied into the file. For each: the file's size and
// the time it took.
//   QT_QPA_PLATFORM=offscreen bench_print_pdf INSTALL_DIR [DOCUMENT [FIRST LAST]]
// INSTALL_DIR holds pelk.conf and data/ (build/bin); DOCUMENT is relative to
// data/standards (GB59001-2021.pdf by default).
#include "crypto/DocumentFile.h"
#include "pageview/PagePrinter.h"
#include "pdf/PdfDocument.h"
#include "platform/Background.h"
#include "platform/Settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <cstdio>

namespace
{

struct Outcome {
    bool written = false;
    double seconds = 0;
    qint64 bytes = 0;
};

Outcome run(bool asImages, const PrintJob &job, QObject &receiver)
{
    background::Mailbox mailbox(&receiver);
    QEventLoop loop;
    Outcome outcome;
    QElapsedTimer clock;
    clock.start();
    auto done = [&](bool written) {
        outcome.written = written;
        loop.quit();
    };
    if (asImages)
        startPrinting(
            job, mailbox.sender(), [](int) {}, done);
    else
        startWritingPdfFile(job, mailbox.sender(), done);
    loop.exec();
    outcome.seconds = clock.elapsed() / 1000.0;
    outcome.bytes = QFileInfo(job.printer->outputFileName()).size();
    return outcome;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_print_pdf INSTALL_DIR [DOCUMENT [FIRST LAST]]\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const QString name =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("GB59001-2021.pdf");
    const InstallKeys keys = readInstallKeys(settingsFileIn(dir));
    const SharedDocumentSource document =
        openEncipheredDocument(dir + QStringLiteral("/data/standards/") + name, keys.documentKey);
    const PdfDocument pdf = PdfDocument::fromSource(document);
    const int first = argc > 4 ? std::atoi(argv[3]) : 1;
    const int last = argc > 4 ? std::atoi(argv[4]) : pdf.pageCount();

    QTemporaryDir out;
    QObject receiver;
    for (const bool asImages : {true, false}) {
        auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(out.filePath(asImages ? "images.pdf" : "pages.pdf"));
        printer->setFromTo(first, last);
        // With the heading a standard's tab gives: its name as title, its
        // number as the running head of every page.
        const PrintHeading heading{QStringLiteral("混凝土结构构件设计规范"),
                                   QStringLiteral("GB 59001-2021")};
        const Outcome outcome = run(
            asImages, PrintJob{document, pdf.pageSizes(), printer, first, last, heading}, receiver);
        std::printf("%-28s pages %d-%d: %s, %.1f MB (%lld bytes), %.2f s\n",
                    asImages ? "page images (printer path)" : "document's own pages", first, last,
                    outcome.written ? "written" : "FAILED", outcome.bytes / 1048576.0,
                    qlonglong(outcome.bytes), outcome.seconds);
        if (argc > 5)
            QFile::copy(printer->outputFileName(), QString::fromLocal8Bit(argv[5]) +
                                                       (asImages ? "-images.pdf" : "-pages.pdf"));
    }
    background::waitForAll(std::chrono::milliseconds(10000));
    return 0;
}
