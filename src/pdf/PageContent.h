// How much a page's content may inflate to. MuPDF reads a content stream
// of blanks (kilobytes on disk, gigabytes inflated) without an allocation
// and so without looking at its abort flag: a text reader or renderer given
// such a page could neither finish nor be stopped, and readers started
// after it piled up. So the page's content, and the forms it draws, are
// inflated first, counted and given up past the limit; the count looks at
// the abort flag as it goes. Internal to src/pdf.
#pragma once

#include <cstddef>

extern "C" {
#include <mupdf/fitz.h>
}

// 256 MiB unless set: drawings of many megabytes pass, bombs do not.
void setPageContentLimit(std::size_t bytes);
std::size_t pageContentLimit();

// Whether the content of page `index` (its content streams and the form
// XObjects of its resources) inflates to at most the limit. True for a
// document that is no PDF and for a stream that cannot be read (MuPDF
// reports that itself when it runs the page); false once cookie is aborted.
bool pageContentWithinLimit(fz_context *ctx, fz_document *doc, int index, const fz_cookie *cookie);
