// The bounds of a document's pages as shown (their own rotation applied).
// Only for src/pdf.
#pragma once

#include <QList>
#include <QSizeF>

extern "C" {
#include <mupdf/fitz.h>
}

// One page's bounds, the page loaded; false when MuPDF cannot load it.
bool boundPage(fz_context *ctx, fz_document *doc, int index, fz_rect *bounds);

// Every page's size in points, an invalid QSizeF for a page that cannot be
// read. A PDF's sizes come from its page objects alone: loading every page
// (its annotations and links) would read much of a long document before
// its first page is shown.
QList<QSizeF> pageSizesOf(fz_context *ctx, fz_document *doc, int pageCount);
