#include "pdf/PageBounds.h"

extern "C" {
#include <mupdf/pdf.h>
}

// Every fz_try below reports failure by its return value and creates
// nothing with a destructor between fz_try and fz_catch.

bool boundPage(fz_context *ctx, fz_document *doc, int index, fz_rect *bounds)
{
    fz_page *page = nullptr;
    bool failed = false;
    fz_var(page);
    fz_try(ctx)
    {
        page = fz_load_page(ctx, doc, index);
        *bounds = fz_bound_page(ctx, page);
    }
    fz_always(ctx)
    {
        fz_drop_page(ctx, page);
    }
    fz_catch(ctx)
    {
        failed = true;
    }
    return !failed;
}

namespace
{

// What pdf_bound_page computes, from the page object.
bool boundPageObject(fz_context *ctx, pdf_document *pdf, int index, fz_rect *bounds)
{
    bool failed = false;
    fz_try(ctx)
    {
        fz_rect mediabox{};
        fz_matrix ctm = fz_identity;
        pdf_page_obj_transform(ctx, pdf_lookup_page_obj(ctx, pdf, index), &mediabox, &ctm);
        *bounds = fz_transform_rect(mediabox, ctm);
    }
    fz_catch(ctx)
    {
        failed = true;
    }
    return !failed;
}

// A map of the page tree, so that finding each page object costs no walk
// of the tree; false when the tree cannot be mapped (a cycle, say), and the
// pages are then looked up one by one. A tree that claims more pages than
// are counted is not mapped: the map would be as long as the claim.
bool mapPageTree(fz_context *ctx, pdf_document *pdf, int pageCount)
{
    bool failed = false;
    fz_try(ctx)
    {
        if (pdf_count_pages(ctx, pdf) != pageCount)
            fz_throw(ctx, FZ_ERROR_GENERIC, "the page tree claims more pages than there are");
        pdf_load_page_tree(ctx, pdf);
    }
    fz_catch(ctx)
    {
        failed = true;
    }
    return !failed;
}

QSizeF sizeOf(const fz_rect &bounds)
{
    return QSizeF(bounds.x1 - bounds.x0, bounds.y1 - bounds.y0);
}

} // namespace

QList<QSizeF> pageSizesOf(fz_context *ctx, fz_document *doc, int pageCount)
{
    pdf_document *pdf = pdf_document_from_fz_document(ctx, doc);
    const bool mapped = pdf && mapPageTree(ctx, pdf, pageCount);
    QList<QSizeF> sizes;
    for (int i = 0; i < pageCount; ++i) {
        fz_rect bounds{};
        const bool bounded =
            pdf ? boundPageObject(ctx, pdf, i, &bounds) : boundPage(ctx, doc, i, &bounds);
        sizes.append(bounded ? sizeOf(bounds) : QSizeF());
    }
    if (mapped)
        pdf_drop_page_tree(ctx, pdf);
    return sizes;
}
