#include "pdf/PageBounds.h"

#include <vector>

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

// What pdf_bound_page computes, from the page object: the one given, or
// else the one the tree holds at `index`.
bool boundPageObject(fz_context *ctx, pdf_document *pdf, int index, pdf_obj *pageObject,
                     fz_rect *bounds)
{
    bool failed = false;
    fz_try(ctx)
    {
        fz_rect mediabox{};
        fz_matrix ctm = fz_identity;
        pdf_obj *page = pageObject ? pageObject : pdf_lookup_page_obj(ctx, pdf, index);
        pdf_page_obj_transform(ctx, page, &mediabox, &ctm);
        *bounds = fz_transform_rect(mediabox, ctm);
    }
    fz_catch(ctx)
    {
        failed = true;
    }
    return !failed;
}

// Whether a kid of the page tree is a node with kids of its own, by the
// rule MuPDF's own page lookup follows.
bool isTreeNode(fz_context *ctx, pdf_obj *kid)
{
    pdf_obj *type = pdf_dict_get(ctx, kid, PDF_NAME(Type));
    if (type)
        return pdf_name_eq(ctx, type, PDF_NAME(Pages));
    return pdf_dict_get(ctx, kid, PDF_NAME(Kids)) && !pdf_dict_get(ctx, kid, PDF_NAME(MediaBox));
}

// One node of the walk below: its kids, the next kid to visit, and how many
// pages it says it holds from which page on.
struct TreeLevel {
    pdf_obj *kids;
    int next;
    int count;
    int first;
};

// The page objects in page order, found in one walk of the tree: looking
// each page up on its own walks a flat tree again for every page, which
// takes hours for a tree of 400,000 kids. False when the walk does not
// number the pages as MuPDF's own lookup does (a node whose count is not the
// pages under it, a cycle, too deep a tree), and then nothing is mapped.
bool mapPageObjects(fz_context *ctx, pdf_document *pdf, int pageCount,
                    std::vector<pdf_obj *> *pages)
{
    constexpr size_t kDeepest = 64;
    std::vector<TreeLevel> levels;
    pages->reserve(size_t(pageCount));
    bool failed = false;
    fz_try(ctx)
    {
        pdf_obj *root = pdf_dict_getp(ctx, pdf_trailer(ctx, pdf), "Root/Pages");
        levels.push_back({pdf_dict_get(ctx, root, PDF_NAME(Kids)), 0, pageCount, 0});
        while (!levels.empty()) {
            const TreeLevel level = levels.back();
            if (level.next == pdf_array_len(ctx, level.kids)) {
                if (int(pages->size()) - level.first != level.count)
                    fz_throw(ctx, FZ_ERROR_GENERIC, "a page count does not match its pages");
                levels.pop_back();
                continue;
            }
            pdf_obj *kid = pdf_array_get(ctx, level.kids, level.next);
            ++levels.back().next;
            if (!isTreeNode(ctx, kid)) {
                if (int(pages->size()) == pageCount)
                    fz_throw(ctx, FZ_ERROR_GENERIC, "more pages than counted");
                pages->push_back(kid);
            } else if (levels.size() == kDeepest) {
                fz_throw(ctx, FZ_ERROR_GENERIC, "the page tree is too deep");
            } else {
                levels.push_back({pdf_dict_get(ctx, kid, PDF_NAME(Kids)), 0,
                                  pdf_dict_get_int(ctx, kid, PDF_NAME(Count)), int(pages->size())});
            }
        }
    }
    fz_catch(ctx)
    {
        failed = true;
    }
    if (failed)
        pages->clear();
    return !failed;
}

QSizeF sizeOf(const fz_rect &bounds)
{
    return QSizeF(bounds.x1 - bounds.x0, bounds.y1 - bounds.y0);
}

} // namespace

QList<QSizeF> pageSizesOf(fz_context *ctx, fz_document *doc, int pageCount)
{
    // The page tree is walked here rather than mapped by MuPDF: its map
    // (pdf_load_page_tree) keeps the page objects alive past the document's
    // end in the MuPDF we build with.
    pdf_document *pdf = pdf_document_from_fz_document(ctx, doc);
    std::vector<pdf_obj *> mapped;
    if (pdf)
        mapPageObjects(ctx, pdf, pageCount, &mapped);
    QList<QSizeF> sizes;
    for (int i = 0; i < pageCount; ++i) {
        fz_rect bounds{};
        pdf_obj *pageObject = mapped.empty() ? nullptr : mapped[size_t(i)];
        const bool bounded = pdf ? boundPageObject(ctx, pdf, i, pageObject, &bounds)
                                 : boundPage(ctx, doc, i, &bounds);
        sizes.append(bounded ? sizeOf(bounds) : QSizeF());
    }
    return sizes;
}
