// A new PDF file made of some pages of a document, as MuPDF writes it: what
// printing to a PDF file writes. Inside the pdf layer only (MuPDF's types).
#pragma once

#include <QByteArray>
#include <QString>

extern "C" {
#include <mupdf/fitz.h>
}

// What a printed extract says of where it came from.
struct PageCopyMarks {
    QByteArray titleUtf8; // the file's title; empty for none
    QString runningHead;  // set small at the top of every page; empty for none
};

// The pages first..last (from 0) of doc in a new PDF: their own content,
// fonts and text, not images of them; with the marks added. Null buffer on
// failure (MuPDF's message stays in ctx).
fz_buffer *writePageCopy(fz_context *ctx, fz_document *doc, int first, int last,
                         const PageCopyMarks &marks);
