// Printing a document: every page at the printer's resolution, seconds a
// page, so on a worker with a document of its own (painting on a QPrinter
// is allowed off the GUI thread).
#pragma once

#include "pdf/PdfDocument.h"
#include "platform/Background.h"
#include "platform/DocumentSource.h"

#include <QList>
#include <QSizeF>
#include <functional>
#include <memory>
#include <utility>

class QPrinter;

// The pages (from 1) the printer asks for: its range, or every page.
std::pair<int, int> printRange(const QPrinter &printer, int pageCount);

struct PrintJob {
    SharedDocumentSource document;
    QList<QSizeF> pageSizes; // points
    std::shared_ptr<QPrinter> printer;
    int first = 1; // from 1
    int last = 0;
    PrintHeading heading; // the standard's name as title, its number on every page
};

// The name a PDF printed from a document is offered under: its heading's
// words as a file name (without folder or extension) that every file
// system takes: no folder separators, no control or direction characters,
// no leading dot, blanks as single spaces, at most 180 bytes of UTF-8.
// "打印" when nothing is left.
QString printFileName(const QString &words);

// Prints job's pages on a worker: each at actual size when it fits the
// paper, else shrunk to fit, with the running head in its top margin. pageStarted(page) before each
// page and finished(printed) at the end run on the receiver of `replies`, unless it is gone.
// Cancelling the returned flag stops the printing (the printer's job is aborted; finished(false)).
background::CancelFlag startPrinting(PrintJob job, background::Mailbox::Sender replies,
                                     std::function<void(int page)> pageStarted,
                                     std::function<void(bool printed)> finished);

// True when the printer writes a PDF file: then the document's own pages go
// into it (small, its text selectable) instead of page images.
bool printsToPdfFile(const QPrinter &printer);

// Writes job's pages, copied from its document, into the printer's output
// file on a worker; finished(written) runs on the receiver of `replies`.
// Cancelling the flag leaves the file as it was.
background::CancelFlag startWritingPdfFile(PrintJob job, background::Mailbox::Sender replies,
                                           std::function<void(bool written)> finished);
