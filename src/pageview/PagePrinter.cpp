/*
 * Runs printing on a worker. printPages opens its own document from the job's source and renders
 * each requested page in horizontal bands at no more than 600 dpi. It draws the bands centred on
 * the printer's paint area with a grey running head. startWritingPdfFile instead copies the pages
 * into PDF bytes and saves them through QSaveFile. A cancel flag reaches a render in progress by
 * aborting a PdfCookie. Page starts and results go back through the mailbox sender. printRange and
 * printFileName prepare the job's range and name.
 */
#include "pageview/PagePrinter.h"

#include "pdf/PdfDocument.h"

#include <QPainter>
#include <QPrinter>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

namespace
{

constexpr int printDpiLimit = 600; // pages print at the printer's resolution up to this
// This is the height in rendered pixels. Each band spans the page's full width.
constexpr int printBandHeight = 512;
// The running head, in points of the page: where the PDF file's copy sets it.
constexpr double headLeft = 28;
constexpr double headBaseline = 20;
constexpr double headSize = 8;
constexpr int fileNameBytes = 180;

// The running head on the page drawn at `origin` at `scale` printer pixels a point.
void printRunningHead(QPainter &painter, const QString &head, const QPointF &origin, double scale)
{
    if (head.isEmpty())
        return;
    QFont font = painter.font();
    // The size is given in printer pixels, at least 1. For example, 8 pt at a fit of 600/72 ≈ 8.33
    // px a point gives 67 px.
    font.setPixelSize(std::max(1, int(std::lround(headSize * scale))));
    painter.save();
    painter.setFont(font);
    painter.setPen(QColor(102, 102, 102));
    painter.drawText(origin + QPointF(headLeft, headBaseline) * scale, head);
    painter.restore();
}

// One page of `document` at the printer's resolution (up to
// printDpiLimit), centred on the paper, in bands so that little memory is
// needed. A page that cannot be drawn prints blank.
void printPage(QPainter &painter, const PdfDocument &document, const QSizeF &points, int page,
               QPrinter &printer, const QString &head, PdfCookie &cookie)
{
    const int dpi = printer.resolution();
    const int renderDpi = std::min(dpi, printDpiLimit);
    // This is the number of printer pixels per rendered pixel. A 1200 dpi printer renders at 600
    // dpi, so toPrinter is 2.
    const double toPrinter = double(dpi) / renderDpi;
    const QRect paper = printer.pageLayout().paintRectPixels(dpi);
    // dpi/72 is actual size in printer pixels a point, and the paper ratios shrink a page that
    // does not fit. An A4 page (595 pt) at 600 dpi is about 4958 px wide at actual size.
    const double fit =
        std::min({dpi / 72.0, paper.width() / points.width(), paper.height() / points.height()});
    const QSizeF target = points * fit;
    const QPointF origin((paper.width() - target.width()) / 2,
                         (paper.height() - target.height()) / 2);
    PdfRenderParams params;
    params.page = page;
    // The render scale is in rendered pixels a point.
    params.scale = fit / toPrinter;
    try {
        const QSize full = document.renderSize(params);
        // The last band may be shorter, and each band is drawn at its own height.
        for (int y = 0; y < full.height(); y += printBandHeight) {
            const QImage band =
                document.renderArea(params, QRect(0, y, full.width(), printBandHeight), &cookie);
            painter.drawImage(QRectF(origin.x(), origin.y() + y * toPrinter,
                                     band.width() * toPrinter, band.height() * toPrinter),
                              band);
        }
    } catch (const PdfAborted &) {
        // Only an abort ends the job. Any other PdfError leaves the page blank and still prints
        // its head.
        throw;
    } catch (const PdfError &) {
    }
    printRunningHead(painter, head, origin, fit);
}

// False when nothing could be printed or the printing was stopped.
bool printPages(const PrintJob &job, const background::CancelFlag &flag,
                const std::function<void(int)> &pageStarted)
{
    const PdfDocument document = PdfDocument::fromSource(job.document);
    QPrinter &printer = *job.printer;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    PdfCookie cookie;
    // Aborting the cookie lets a render already running stop. The callback is cleared on both ways
    // out, before the cookie goes out of scope.
    flag.onCancel([&cookie] { cookie.abort(); });
    try {
        // job.first and job.last count from 1, and page counts from 0.
        for (int page = job.first - 1; page < job.last; ++page) {
            pageStarted(page + 1);
            if (flag.isCancelled())
                throw PdfAborted("printing stopped");
            // A new page is started only between pages, never before the first.
            if (page > job.first - 1)
                printer.newPage();
            printPage(painter, document, job.pageSizes.at(page), page, printer,
                      job.heading.runningHead, cookie);
        }
    } catch (const PdfAborted &) {
        flag.onCancel(nullptr);
        // Aborts the partly printed job instead of ending it.
        printer.abort();
        return false;
    }
    flag.onCancel(nullptr);
    return painter.end();
}

} // namespace

QString printFileName(const QString &words)
{
    QString name;
    // No character takes less than a byte: what lies beyond is cut anyway.
    for (const char32_t c : words.left(fileNameBytes * 2).toUcs4()) {
        const QChar::Category kind = QChar::category(c);
        // Folder separators become '-' and any whitespace becomes a space. Control, format
        // (direction marks among them), surrogate, unassigned and private-use characters are
        // dropped.
        if (c == U'/' || c == U'\\')
            name += QLatin1Char('-');
        else if (QChar::isSpace(c))
            name += QLatin1Char(' ');
        else if (kind != QChar::Other_Control && kind != QChar::Other_Format &&
                 kind != QChar::Other_Surrogate && kind != QChar::Other_NotAssigned &&
                 kind != QChar::Other_PrivateUse)
            name += QString::fromUcs4(&c, 1);
    }
    name = name.simplified();
    // Removing a dot can expose a space, as in ". a", so both are stripped in turn.
    while (name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char(' ')))
        name.remove(0, 1);
    // Cut to the byte bound without splitting a character.
    while (name.toUtf8().size() > fileNameBytes)
        name.chop(name.size() > 1 && name.back().isLowSurrogate() ? 2 : 1);
    // Cutting to the byte bound can leave a trailing space.
    name = name.trimmed();
    return name.isEmpty() ? QStringLiteral("打印") : name;
}

std::pair<int, int> printRange(const QPrinter &printer, int pageCount)
{
    // Applies only when both ends are set. With 10 pages, 12–15 becomes 10–10, and 5–3 becomes
    // 5–5.
    if (printer.fromPage() > 0 && printer.toPage() > 0) {
        const int first = std::clamp(printer.fromPage(), 1, pageCount);
        return {first, std::clamp(printer.toPage(), first, pageCount)};
    }
    return {1, pageCount};
}

background::CancelFlag startPrinting(PrintJob job, background::Mailbox::Sender replies,
                                     std::function<void(int page)> pageStarted,
                                     std::function<void(bool printed)> finished)
{
    // finished is posted in every case, also when opening the document throws.
    return background::run(
        [job = std::move(job), replies, pageStarted = std::move(pageStarted),
         finished = std::move(finished)](const background::CancelFlag &flag) {
            bool printed = false;
            try {
                printed = printPages(job, flag, [&](int page) {
                    // Each report is posted to run pageStarted on the receiver, with the page
                    // copied in.
                    replies.post([pageStarted, page] { pageStarted(page); });
                });
            } catch (const PdfError &) {
            }
            replies.post([finished, printed] { finished(printed); });
        },
        "pdf-print");
}

bool printsToPdfFile(const QPrinter &printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
}

background::CancelFlag startWritingPdfFile(PrintJob job, background::Mailbox::Sender replies,
                                           std::function<void(bool written)> finished)
{
    // Read before the capture list moves job away.
    const QString fileName = job.printer->outputFileName();
    return background::run(
        [job = std::move(job), fileName, replies,
         finished = std::move(finished)](const background::CancelFlag &flag) {
            bool written = false;
            try {
                const QByteArray pdf = PdfDocument::fromSource(job.document)
                                           .copyPages(job.first - 1, job.last - 1, job.heading);
                QSaveFile file(fileName);
                // Stops at the first failure. When cancelled, the file is never opened. An
                // uncommitted QSaveFile discards its temporary file, so the existing file stays
                // unchanged.
                written = !flag.isCancelled() && file.open(QIODevice::WriteOnly) &&
                          file.write(pdf) == pdf.size() && file.commit();
            } catch (const PdfError &) {
            }
            replies.post([finished, written] { finished(written); });
        },
        "pdf-write");
}
