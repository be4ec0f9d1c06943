#include "pdf/PageContent.h"
#include "pdf/PageMemory.h"

#include <atomic>

extern "C" {
#include <mupdf/pdf.h>
}

// MuPDF reports errors by longjmp out of fz_try: no C++ object with a
// destructor lives between fz_try and fz_catch below.

namespace
{

std::atomic<std::size_t> g_contentLimit{std::size_t(256) << 20};

// Adds what the stream inflates to to *total, until past limit or aborted.
void countStream(fz_context *ctx, fz_stream *stream, std::size_t limit, std::size_t *total,
                 const fz_cookie *cookie)
{
    unsigned char chunk[16384];
    while (*total <= limit && !isCookieAborted(cookie)) {
        const std::size_t read = fz_read(ctx, stream, chunk, sizeof chunk);
        if (read == 0)
            break;
        *total += read;
    }
}

bool isForm(fz_context *ctx, pdf_obj *xobject)
{
    return pdf_is_stream(ctx, xobject) &&
           pdf_name_eq(ctx, pdf_dict_get(ctx, xobject, PDF_NAME(Subtype)), PDF_NAME(Form));
}

} // namespace

void setPageContentLimit(std::size_t bytes)
{
    g_contentLimit = bytes;
}

std::size_t pageContentLimit()
{
    return g_contentLimit;
}

bool pageContentWithinLimit(fz_context *ctx, fz_document *doc, int index, const fz_cookie *cookie)
{
    pdf_document *pdf = pdf_document_from_fz_document(ctx, doc);
    if (!pdf)
        return true;
    const std::size_t limit = g_contentLimit;
    std::size_t total = 0;
    fz_stream *stream = nullptr;
    fz_var(stream);
    fz_try(ctx)
    {
        pdf_obj *page = pdf_lookup_page_obj(ctx, pdf, index);
        stream = pdf_open_contents_stream(ctx, pdf, pdf_dict_get(ctx, page, PDF_NAME(Contents)));
        countStream(ctx, stream, limit, &total, cookie);
        fz_drop_stream(ctx, stream);
        stream = nullptr;
        pdf_obj *resources = pdf_dict_get_inheritable(ctx, page, PDF_NAME(Resources));
        pdf_obj *xobjects = pdf_dict_get(ctx, resources, PDF_NAME(XObject));
        for (int i = 0, n = pdf_dict_len(ctx, xobjects); i < n && total <= limit; ++i) {
            pdf_obj *xobject = pdf_dict_get_val(ctx, xobjects, i);
            if (!isForm(ctx, xobject))
                continue;
            stream = pdf_open_stream(ctx, xobject);
            countStream(ctx, stream, limit, &total, cookie);
            fz_drop_stream(ctx, stream);
            stream = nullptr;
        }
    }
    fz_always(ctx)
    {
        fz_drop_stream(ctx, stream);
    }
    fz_catch(ctx)
    {
        // A stream that cannot be read: running the page reports it.
    }
    return total <= limit && !isCookieAborted(cookie);
}
