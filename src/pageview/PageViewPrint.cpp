// The page view's printing: the print dialog, then the pages on a worker,
// into a PDF file or onto a printer.
#include "pageview/PagePrinter.h"
#include "pageview/PageView.h"
#include "platform/UserSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTimer>

namespace
{

const QString kLastPdfFileKey = QStringLiteral("print/lastPdfFile");

// The print dialog offers a file named after the printer's document name,
// less what looks like an extension ("a.b" gives "a.pdf"): a name that
// ends so keeps its whole self with ".pdf" after it.
QString dialogDocName(const QString &fileName)
{
    static const QRegularExpression extension(
        QRegularExpression::anchoredPattern(QStringLiteral("(.*)\\.\\S+")));
    return extension.match(fileName).hasMatch() ? fileName + QStringLiteral(".pdf") : fileName;
}

} // namespace

void PageView::print()
{
    if (!m_opened)
        return;
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setFromTo(1, pageCount());
    // A PDF file is offered under the standard's number and name, in the
    // folder printed to last time (which also makes the file the choice).
    const QString fileName =
        printFileName(m_printHeading.runningHead + QLatin1Char(' ') + m_printHeading.title);
    printer->setDocName(dialogDocName(fileName));
    const QString lastFile = userSetting(kLastPdfFileKey).toString();
    if (!lastFile.isEmpty())
        printer->setOutputFileName(QFileInfo(lastFile).dir().filePath(fileName) +
                                   QStringLiteral(".pdf"));
    QPrintDialog dialog(printer.get(), this);
    dialog.setMinMax(1, pageCount());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (printer->printRange() == QPrinter::CurrentPage)
        printer->setFromTo(pageNumber(), pageNumber());
    setUserSetting(kLastPdfFileKey,
                   printsToPdfFile(*printer) ? printer->outputFileName() : QString());
    printInBackground(printer);
}

void PageView::printInBackground(const std::shared_ptr<QPrinter> &printer)
{
    if (!m_opened) {
        QTimer::singleShot(0, this, [this] { emit printFinished(false); });
        return;
    }
    // Plain variables, not a structured binding: the lambda below captures
    // `last`, which clang before 16 refuses for a binding.
    const std::pair<int, int> range = printRange(*printer, pageCount());
    const int first = range.first;
    const int last = range.second;
    if (printer->docName().isEmpty())
        printer->setDocName(m_printHeading.title); // the printer's name of the job
    auto *progress = new QProgressDialog(QStringLiteral("正在打印..."), QStringLiteral("取消"),
                                         first - 1, last, this);
    progress->setWindowTitle(QStringLiteral("打印"));
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(0);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QProgressDialog> shown(progress);
    auto done = [this, shown, last](bool printed) {
        if (shown) {
            shown->setValue(last);
            shown->close();
        }
        emit printFinished(printed);
    };
    PrintJob job{m_source, m_pageSizes, printer, first, last, m_printHeading};
    // A PDF file gets the document's own pages; a printer gets images.
    background::CancelFlag printing =
        printsToPdfFile(*printer) ? startWritingPdfFile(std::move(job), m_mailbox.sender(), done)
                                  : startPrinting(
                                        std::move(job), m_mailbox.sender(),
                                        [shown](int page) {
                                            if (shown)
                                                shown->setValue(page - 1);
                                        },
                                        done);
    connect(progress, &QProgressDialog::canceled, progress,
            [printing]() mutable { printing.cancel(); });
}
