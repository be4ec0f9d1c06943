#include "pdf/PageCopy.h"

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

// MuPDF reports errors by longjmp out of fz_try: no C++ object with a
// destructor lives between fz_try and fz_catch here.

namespace
{

// Where the running head stands, in points from the top-left corner of the
// page as shown: in the top margin, small and grey, out of the text's way.
constexpr float headLeft = 28;
constexpr float headBaseline = 20;
constexpr int headSize = 8;
const char *const latinFontName = "PelkHeadLatin"; // Helvetica, for ASCII
const char *const cjkFontName = "PelkHeadCjk";     // a Chinese font every reader has

// The text-showing operators of the head: runs of ASCII in the Latin font
// (one byte a character), the rest in the Chinese one (UTF-16, which its
// encoding reads); each run's widths move the pen on to the next.
QByteArray headOperators(const QString &head)
{
    QByteArray operators;
    bool latin = false;
    bool open = false;
    for (const QChar c : head) {
        const bool ascii = c.unicode() >= 0x20 && c.unicode() < 0x7F;
        if (!open || ascii != latin) {
            if (open)
                operators += "> Tj ";
            operators += QByteArray("/") + (ascii ? latinFontName : cjkFontName) + " " +
                         QByteArray::number(headSize) + " Tf <";
            latin = ascii;
            open = true;
        }
        const char16_t unit = c.isSurrogate() || c.unicode() < 0x20 ? u'?' : c.unicode();
        operators += QByteArray::number(unit, 16).rightJustified(ascii ? 2 : 4, '0');
    }
    if (open)
        operators += "> Tj";
    return operators;
}

// From the text space of a head at (x, y) of the page as shown (y down)
// to the page's own space, whatever its boxes and rotation.
fz_matrix headMatrix(fz_context *ctx, pdf_document *doc, int pageIndex)
{
    pdf_page *page = pdf_load_page(ctx, doc, pageIndex);
    fz_matrix toShown = fz_identity;
    fz_try(ctx)
    {
        fz_rect box;
        pdf_page_transform(ctx, page, &box, &toShown);
    }
    fz_always(ctx) fz_drop_page(ctx, &page->super);
    fz_catch(ctx) fz_rethrow(ctx);
    const fz_matrix upright = fz_make_matrix(1, 0, 0, -1, headLeft, headBaseline);
    return fz_concat(upright, fz_invert_matrix(toShown));
}

// The page's content between "q" and "Q", so that whatever state it leaves
// does not reach the head, then the head itself.
void addRunningHead(fz_context *ctx, pdf_document *doc, int pageIndex, pdf_obj *latinFont,
                    pdf_obj *cjkFont, pdf_obj *saveState, const char *operators)
{
    const fz_matrix at = headMatrix(ctx, doc, pageIndex);
    pdf_obj *page = pdf_lookup_page_obj(ctx, doc, pageIndex);
    pdf_obj *resources = pdf_dict_get_inheritable(ctx, page, PDF_NAME(Resources));
    if (!resources)
        resources = pdf_dict_put_dict(ctx, page, PDF_NAME(Resources), 1);
    pdf_obj *fonts = pdf_dict_get(ctx, resources, PDF_NAME(Font));
    if (!fonts)
        fonts = pdf_dict_put_dict(ctx, resources, PDF_NAME(Font), 1);
    pdf_dict_puts(ctx, fonts, latinFontName, latinFont);
    pdf_dict_puts(ctx, fonts, cjkFontName, cjkFont);

    fz_buffer *text = nullptr;
    pdf_obj *head = nullptr;
    pdf_obj *contents = nullptr;
    fz_var(text);
    fz_var(head);
    fz_var(contents);
    fz_try(ctx)
    {
        text = fz_new_buffer(ctx, 256);
        fz_append_printf(ctx, text, "Q q 0.4 g BT %g %g %g %g %g %g Tm %s ET Q\n", at.a, at.b, at.c,
                         at.d, at.e, at.f, operators);
        head = pdf_add_stream(ctx, doc, text, nullptr, 0);
        pdf_obj *old = pdf_dict_get(ctx, page, PDF_NAME(Contents));
        contents = pdf_new_array(ctx, doc, 4);
        pdf_array_push(ctx, contents, saveState);
        if (pdf_is_array(ctx, old))
            for (int i = 0; i < pdf_array_len(ctx, old); ++i)
                pdf_array_push(ctx, contents, pdf_array_get(ctx, old, i));
        else if (old)
            pdf_array_push(ctx, contents, old);
        pdf_array_push(ctx, contents, head);
        pdf_dict_put(ctx, page, PDF_NAME(Contents), contents);
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, contents);
        pdf_drop_obj(ctx, head);
        fz_drop_buffer(ctx, text);
    }
    fz_catch(ctx) fz_rethrow(ctx);
}

// The head on every page of doc, in fonts every reader has (not embedded):
// the head may hold Chinese as well as Latin.
void addRunningHeads(fz_context *ctx, pdf_document *doc, const char *operators)
{
    fz_font *helvetica = nullptr;
    fz_font *cjk = nullptr;
    pdf_obj *latinFont = nullptr;
    pdf_obj *font = nullptr;
    fz_buffer *save = nullptr;
    pdf_obj *saveState = nullptr;
    fz_var(helvetica);
    fz_var(cjk);
    fz_var(latinFont);
    fz_var(font);
    fz_var(save);
    fz_var(saveState);
    fz_try(ctx)
    {
        helvetica = fz_new_base14_font(ctx, "Helvetica");
        latinFont = pdf_add_simple_font(ctx, doc, helvetica, PDF_SIMPLE_ENCODING_LATIN);
        cjk = fz_new_cjk_font(ctx, FZ_ADOBE_GB);
        font = pdf_add_cjk_font(ctx, doc, cjk, FZ_ADOBE_GB, 0, 0);
        save = fz_new_buffer(ctx, 4);
        fz_append_string(ctx, save, "q\n");
        saveState = pdf_add_stream(ctx, doc, save, nullptr, 0);
        for (int page = 0; page < pdf_count_pages(ctx, doc); ++page)
            addRunningHead(ctx, doc, page, latinFont, font, saveState, operators);
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, saveState);
        fz_drop_buffer(ctx, save);
        pdf_drop_obj(ctx, font);
        fz_drop_font(ctx, cjk);
        pdf_drop_obj(ctx, latinFont);
        fz_drop_font(ctx, helvetica);
    }
    fz_catch(ctx) fz_rethrow(ctx);
}

void setTitle(fz_context *ctx, pdf_document *doc, const char *title)
{
    pdf_obj *info = pdf_add_new_dict(ctx, doc, 1);
    pdf_dict_put_drop(ctx, pdf_trailer(ctx, doc), PDF_NAME(Info), info);
    pdf_dict_put_text_string(ctx, info, PDF_NAME(Title), title);
}

} // namespace

fz_buffer *writePageCopy(fz_context *ctx, fz_document *doc, int first, int last,
                         const PageCopyMarks &marks)
{
    const char *title = marks.titleUtf8.isEmpty() ? nullptr : marks.titleUtf8.constData();
    const QByteArray operators = headOperators(marks.runningHead);
    const char *head = operators.isEmpty() ? nullptr : operators.constData();
    pdf_document *copy = nullptr;
    pdf_graft_map *map = nullptr;
    fz_buffer *buffer = nullptr;
    fz_output *out = nullptr;
    fz_var(copy);
    fz_var(map);
    fz_var(buffer);
    fz_var(out);
    fz_try(ctx)
    {
        pdf_document *source = pdf_document_from_fz_document(ctx, doc);
        if (!source)
            fz_throw(ctx, FZ_ERROR_GENERIC, "the document is no PDF");
        copy = pdf_create_document(ctx);
        map = pdf_new_graft_map(ctx, copy);
        for (int page = first; page <= last; ++page)
            pdf_graft_mapped_page(ctx, map, -1, source, page);
        if (head)
            addRunningHeads(ctx, copy, head);
        if (title)
            setTitle(ctx, copy, title);
        buffer = fz_new_buffer(ctx, 64 * 1024);
        out = fz_new_output_with_buffer(ctx, buffer);
        pdf_write_options options = pdf_default_write_options;
        options.do_compress = 1;
        options.do_garbage = 1; // objects no copied page uses stay behind
        pdf_write_document(ctx, copy, out, &options);
        fz_close_output(ctx, out);
    }
    fz_always(ctx)
    {
        fz_drop_output(ctx, out);
        pdf_drop_graft_map(ctx, map);
        pdf_drop_document(ctx, copy);
    }
    fz_catch(ctx)
    {
        fz_drop_buffer(ctx, buffer);
        buffer = nullptr;
    }
    return buffer;
}
