#include "pdf/PdfDocument.h"

#include "pdf/PageBounds.h"
#include "pdf/PageContent.h"
#include "pdf/PageCopy.h"
#include "pdf/PageMemory.h"
#include "pdf/SourceStream.h"
#include "pdf/TextLayout.h"

#include <QFile>
#include <algorithm>
#include <cmath>

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

// MuPDF reports errors by longjmp out of fz_try. Every fz_try below lives in
// a small function that creates no C++ object with a destructor between
// fz_try and fz_catch and reports failure by its return value; the callers
// turn that into a PdfError.

namespace
{

// The resource store (decoded fonts and images) that all documents share.
constexpr size_t storeLimit = 64u << 20;

void ignoreMessage(void *, const char *) {}

// The process-wide context every document's context is cloned from. It is
// never dropped: a worker thread stuck in a pathological page may still use
// it while the process exits.
fz_context *rootContext()
{
    static fz_context *const root = [] {
        fz_context *ctx = fz_new_context(pageMemoryAllocator(), pageMemoryLocks(), storeLimit);
        if (!ctx)
            return ctx;
        bool failed = false;
        fz_try(ctx)
        {
            fz_register_document_handlers(ctx);
        }
        fz_catch(ctx)
        {
            failed = true;
        }
        if (failed) {
            fz_drop_context(ctx);
            return static_cast<fz_context *>(nullptr);
        }
        return ctx;
    }();
    return root;
}

struct ContextDeleter {
    void operator()(fz_context *ctx) const { fz_drop_context(ctx); }
};
using ContextPtr = std::unique_ptr<fz_context, ContextDeleter>;

ContextPtr newContext()
{
    fz_context *root = rootContext();
    ContextPtr ctx(root ? fz_clone_context(root) : nullptr);
    if (!ctx)
        throw PdfError("cannot create a MuPDF context");
    // Failures reach the caller as exceptions; MuPDF's own printing of
    // warnings about repaired files would only clutter standard error.
    fz_set_warning_callback(ctx.get(), ignoreMessage, nullptr);
    fz_set_error_callback(ctx.get(), ignoreMessage, nullptr);
    return ctx;
}

[[noreturn]] void throwCaught(fz_context *ctx, const QString &what)
{
    throw PdfError(QStringLiteral("%1: %2")
                       .arg(what, QString::fromUtf8(fz_caught_message(ctx)))
                       .toStdString());
}

// Where MuPDF reads the document: bytes in memory, or a source's stream
// (whose state the stream owns once made).
struct StreamOrigin {
    const QByteArray *bytes = nullptr;
    SourceStreamState *source = nullptr;
};

// May throw as fz_throw does.
fz_stream *openStream(fz_context *ctx, const StreamOrigin &origin)
{
    if (origin.source)
        return openSourceStream(ctx, origin.source);
    return fz_open_memory(ctx, reinterpret_cast<const unsigned char *>(origin.bytes->constData()),
                          size_t(origin.bytes->size()));
}

fz_document *openPdf(fz_context *ctx, const StreamOrigin &origin)
{
    fz_stream *stream = nullptr;
    fz_document *doc = nullptr;
    bool failed = false;
    fz_var(failed);
    fz_var(stream);
    fz_var(doc);
    fz_try(ctx)
    {
        stream = openStream(ctx, origin);
        doc = fz_open_document_with_stream(ctx, "application/pdf", stream);
        if (fz_needs_password(ctx, doc))
            fz_throw(ctx, FZ_ERROR_GENERIC, "the document is protected by a password");
        fz_count_pages(ctx, doc); // a file without a page tree fails here, not later
    }
    fz_always(ctx)
    {
        fz_drop_stream(ctx, stream);
    }
    fz_catch(ctx)
    {
        fz_drop_document(ctx, doc);
        doc = nullptr;
        failed = true;
    }
    if (failed)
        throwCaught(ctx, QStringLiteral("cannot open the PDF document"));
    return doc;
}

// The page count the file claims, bounded by its number of objects: each
// page is an object of its own, so a count beyond them is a lie that would
// otherwise cost memory for pages that do not exist.
bool countPages(fz_context *ctx, fz_document *doc, int *count)
{
    bool failed = false;
    fz_try(ctx)
    {
        *count = fz_count_pages(ctx, doc);
        if (pdf_document *pdf = pdf_document_from_fz_document(ctx, doc))
            *count = std::min(*count, pdf_xref_len(ctx, pdf));
    }
    fz_catch(ctx)
    {
        failed = true;
    }
    return !failed;
}

// Draws the part `area` (device pixels under ctm) of a page into `samples`:
// premultiplied BGRA, which is QImage's ARGB32_Premultiplied in memory.
bool drawPage(fz_context *ctx, fz_document *doc, int index, fz_matrix ctm, fz_irect area,
              unsigned char *samples, fz_cookie *cookie)
{
    fz_page *page = nullptr;
    fz_pixmap *pixmap = nullptr;
    fz_device *device = nullptr;
    bool failed = false;
    fz_var(page);
    fz_var(pixmap);
    fz_var(device);
    fz_try(ctx)
    {
        page = fz_load_page(ctx, doc, index);
        if (!pageContentWithinLimit(ctx, doc, index, cookie))
            fz_throw(ctx, FZ_ERROR_GENERIC, "the page's content inflates past its limit");
        pixmap =
            fz_new_pixmap_with_bbox_and_data(ctx, fz_device_bgr(ctx), area, nullptr, 1, samples);
        fz_clear_pixmap_with_value(ctx, pixmap, 255);
        device = fz_new_draw_device(ctx, fz_identity, pixmap);
        fz_run_page(ctx, page, device, ctm, cookie);
        fz_close_device(ctx, device);
    }
    fz_always(ctx)
    {
        fz_drop_device(ctx, device);
        fz_drop_pixmap(ctx, pixmap);
        fz_drop_page(ctx, page);
    }
    fz_catch(ctx)
    {
        failed = true;
    }
    return !failed;
}

// MuPDF's structured text of a page, without the spaces MuPDF would guess
// from gaps: TextLayout decides those from the pen positions.
fz_stext_page *extractText(fz_context *ctx, fz_document *doc, int index, fz_cookie *cookie)
{
    fz_page *page = nullptr;
    fz_stext_page *text = nullptr;
    fz_device *device = nullptr;
    bool failed = false;
    fz_var(page);
    fz_var(text);
    fz_var(device);
    fz_try(ctx)
    {
        page = fz_load_page(ctx, doc, index);
        if (!pageContentWithinLimit(ctx, doc, index, cookie))
            fz_throw(ctx, FZ_ERROR_GENERIC, "the page's content inflates past its limit");
        text = fz_new_stext_page(ctx, fz_bound_page(ctx, page));
        fz_stext_options options{};
        // Characters outside the page box are not part of what a reader sees.
        options.flags = FZ_STEXT_MEDIABOX_CLIP | FZ_STEXT_INHIBIT_SPACES;
        device = fz_new_stext_device(ctx, text, &options);
        fz_run_page(ctx, page, device, fz_identity, cookie);
        fz_close_device(ctx, device);
    }
    fz_always(ctx)
    {
        fz_drop_device(ctx, device);
        fz_drop_page(ctx, page);
    }
    fz_catch(ctx)
    {
        fz_drop_stext_page(ctx, text);
        text = nullptr;
        failed = true;
    }
    return failed ? nullptr : text;
}

QRectF rectOf(const fz_rect &r)
{
    return QRectF(QPointF(r.x0, r.y0), QPointF(r.x1, r.y1));
}

PlacedLine placedLine(const fz_stext_line *line)
{
    PlacedLine out;
    out.box = rectOf(line->bbox);
    out.horizontal = line->wmode == 0 && line->dir.y == 0;
    for (const fz_stext_char *ch = line->first_char; ch; ch = ch->next)
        out.chars.append({ch->c, rectOf(fz_rect_from_quad(ch->quad)), ch->origin.x, ch->size});
    return out;
}

// The lines of the page's text blocks in MuPDF's order, for TextLayout to
// space and join.
QList<PlacedLine> placedLines(const fz_stext_page *page)
{
    QList<PlacedLine> lines;
    for (const fz_stext_block *block = page->first_block; block; block = block->next) {
        if (block->type != FZ_STEXT_BLOCK_TEXT)
            continue;
        for (const fz_stext_line *line = block->u.t.first_line; line; line = line->next)
            lines.append(placedLine(line));
    }
    return lines;
}

} // namespace

struct PdfCookie::Impl {
    fz_cookie cookie{};
};

PdfCookie::PdfCookie() : m_impl(std::make_unique<Impl>()) {}
PdfCookie::~PdfCookie() = default;

void PdfCookie::abort()
{
    __atomic_store_n(&m_impl->cookie.abort, 1, __ATOMIC_RELAXED);
}

bool PdfCookie::isAborted() const
{
    return __atomic_load_n(&m_impl->cookie.abort, __ATOMIC_RELAXED) != 0;
}

namespace
{

fz_cookie *rawCookie(PdfCookie *cookie)
{
    return cookie ? &cookie->impl()->cookie : nullptr;
}

void throwIfAborted(PdfCookie *cookie, const QString &what)
{
    if (cookie && cookie->isAborted())
        throw PdfAborted(QStringLiteral("%1: stopped").arg(what).toStdString());
}

fz_matrix renderMatrix(const PdfRenderParams &params)
{
    const float scale = float(params.scale * params.dpr);
    return fz_pre_rotate(fz_scale(scale, scale), float(params.rotation));
}

struct TextPageDeleter {
    fz_context *ctx;
    void operator()(fz_stext_page *page) const { fz_drop_stext_page(ctx, page); }
};

// The outline as MuPDF reads it; null on failure, *failed set.
fz_outline *loadOutline(fz_context *ctx, fz_document *doc, bool *failed)
{
    fz_outline *outline = nullptr;
    fz_var(outline);
    fz_try(ctx)
    {
        outline = fz_load_outline(ctx, doc);
    }
    fz_catch(ctx)
    {
        *failed = true;
    }
    return outline;
}

// Bounded, so that a cyclic or huge outline costs no more than this.
constexpr int outlineEntryLimit = 100000;
constexpr int outlineDepthLimit = 32;

void appendOutline(const fz_outline *entry, int depth, int pageCount, QList<PdfOutlineEntry> &out)
{
    for (; entry && out.size() < outlineEntryLimit; entry = entry->next) {
        PdfOutlineEntry item;
        item.title = QString::fromUtf8(entry->title ? entry->title : "").simplified();
        // A PDF has one chapter: the location's page is the page index.
        const int page = entry->page.chapter == 0 ? entry->page.page : -1;
        item.page = page >= 0 && page < pageCount ? page : -1;
        item.top = std::isfinite(entry->y) && entry->y > 0 ? entry->y : 0;
        item.depth = depth;
        out.append(item);
        if (depth + 1 < outlineDepthLimit)
            appendOutline(entry->down, depth + 1, pageCount, out);
    }
}

} // namespace

struct PdfDocument::State {
    // Declared in this order so that the document is dropped before the
    // bytes it reads and the context it lives in.
    ContextPtr ctx;
    QByteArray bytes;
    std::shared_ptr<SourceFailure> sourceFailure; // of the source's stream, if any
    fz_document *doc = nullptr;
    int pageCount = 0;

    ~State()
    {
        if (doc)
            fz_drop_document(ctx.get(), doc);
    }
};

PdfDocument::PdfDocument(std::unique_ptr<State> state) : m_state(std::move(state)) {}
PdfDocument::PdfDocument(PdfDocument &&) noexcept = default;
PdfDocument &PdfDocument::operator=(PdfDocument &&) noexcept = default;
PdfDocument::~PdfDocument() = default;

PdfDocument PdfDocument::fromData(const QByteArray &bytes)
{
    auto state = std::make_unique<State>();
    state->ctx = newContext();
    state->bytes = bytes;
    fz_context *ctx = state->ctx.get();
    state->doc = openPdf(ctx, StreamOrigin{&state->bytes, nullptr});
    if (!countPages(ctx, state->doc, &state->pageCount))
        throwCaught(ctx, QStringLiteral("cannot count the pages"));
    return PdfDocument(std::move(state));
}

PdfDocument PdfDocument::fromSource(SharedDocumentSource source)
{
    auto state = std::make_unique<State>();
    state->ctx = newContext();
    state->sourceFailure = std::make_shared<SourceFailure>();
    fz_context *ctx = state->ctx.get();
    auto *stream = new SourceStreamState{std::move(source), state->sourceFailure, {}};
    state->doc = openPdf(ctx, StreamOrigin{nullptr, stream});
    if (!countPages(ctx, state->doc, &state->pageCount))
        throwCaught(ctx, QStringLiteral("cannot count the pages"));
    PdfDocument document(std::move(state));
    document.checkSource(QStringLiteral("cannot open the PDF document"));
    return document;
}

qint64 PdfDocument::resourceStoreLimit()
{
    return qint64(storeLimit);
}

void PdfDocument::setPageMemoryLimit(qint64 bytes)
{
    ::setPageMemoryLimit(size_t(std::max<qint64>(bytes, 0)));
}

void PdfDocument::setPageContentLimit(qint64 bytes)
{
    ::setPageContentLimit(size_t(std::max<qint64>(bytes, 0)));
}

PdfDocument PdfDocument::fromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PdfError(
            QStringLiteral("cannot read %1: %2").arg(path, file.errorString()).toStdString());
    const QByteArray bytes = file.readAll();
    try {
        return fromData(bytes);
    } catch (const PdfError &error) {
        throw PdfError(
            QStringLiteral("%1: %2").arg(path, QString::fromUtf8(error.what())).toStdString());
    }
}

int PdfDocument::pageCount() const
{
    return m_state->pageCount;
}

// MuPDF goes on past some reads that failed (it draws what it could read of
// a page): the work is failed all the same, since the document's bytes are
// no longer what they were.
void PdfDocument::checkSource(const QString &what) const
{
    const SourceFailure *failure = m_state->sourceFailure.get();
    if (failure && failure->failed)
        throw PdfError(QStringLiteral("%1: %2")
                           .arg(what, QString::fromStdString(failure->message))
                           .toStdString());
}

void PdfDocument::checkPage(int pageIndex) const
{
    if (pageIndex < 0 || pageIndex >= pageCount())
        throw PdfError(QStringLiteral("no page %1 in a document of %2 pages")
                           .arg(pageIndex + 1)
                           .arg(pageCount())
                           .toStdString());
}

QList<QSizeF> PdfDocument::pageSizes() const
{
    const QList<QSizeF> sizes = pageSizesOf(m_state->ctx.get(), m_state->doc, pageCount());
    checkSource(QStringLiteral("cannot read the page sizes"));
    return sizes;
}

namespace
{

fz_irect pageArea(fz_context *ctx, fz_document *doc, const PdfRenderParams &params)
{
    fz_rect bounds{};
    if (!boundPage(ctx, doc, params.page, &bounds))
        throwCaught(ctx, QStringLiteral("cannot read the size of page %1").arg(params.page + 1));
    return fz_round_rect(fz_transform_rect(bounds, renderMatrix(params)));
}

} // namespace

QSize PdfDocument::renderSize(const PdfRenderParams &params) const
{
    checkPage(params.page);
    const fz_irect area = pageArea(m_state->ctx.get(), m_state->doc, params);
    return QSize(area.x1 - area.x0, area.y1 - area.y0);
}

QImage PdfDocument::render(const PdfRenderParams &params, PdfCookie *cookie) const
{
    return renderArea(params, QRect(QPoint(0, 0), renderSize(params)), cookie);
}

QImage PdfDocument::renderArea(const PdfRenderParams &params, const QRect &area,
                               PdfCookie *cookie) const
{
    checkPage(params.page);
    fz_context *ctx = m_state->ctx.get();
    const fz_irect page = pageArea(ctx, m_state->doc, params);
    const QRect wanted = area.intersected(QRect(0, 0, page.x1 - page.x0, page.y1 - page.y0));
    if (wanted.isEmpty())
        return {};
    QImage image(wanted.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        throw PdfError(QStringLiteral("no memory for an image of page %1 at %2x%3")
                           .arg(params.page + 1)
                           .arg(wanted.width())
                           .arg(wanted.height())
                           .toStdString());
    const fz_irect band{page.x0 + wanted.left(), page.y0 + wanted.top(),
                        page.x0 + wanted.left() + wanted.width(),
                        page.y0 + wanted.top() + wanted.height()};
    const QString what = QStringLiteral("cannot draw page %1").arg(params.page + 1);
    const PageMemory memory(rawCookie(cookie));
    const bool drawn = drawPage(ctx, m_state->doc, params.page, renderMatrix(params), band,
                                image.bits(), rawCookie(cookie));
    throwIfAborted(cookie, what);
    if (!drawn)
        throwCaught(ctx, what);
    checkSource(what);
    if (params.dpr != 1)
        image.setDevicePixelRatio(params.dpr);
    return image;
}

PdfTextPage PdfDocument::textPage(int pageIndex, PdfCookie *cookie) const
{
    checkPage(pageIndex);
    fz_context *ctx = m_state->ctx.get();
    const QString what = QStringLiteral("cannot read the text of page %1").arg(pageIndex + 1);
    fz_stext_page *text = nullptr;
    {
        const PageMemory memory(rawCookie(cookie));
        text = extractText(ctx, m_state->doc, pageIndex, rawCookie(cookie));
    }
    const std::unique_ptr<fz_stext_page, TextPageDeleter> owner(text, TextPageDeleter{ctx});
    throwIfAborted(cookie, what);
    if (!text)
        throwCaught(ctx, what);
    checkSource(what);
    return layoutText(placedLines(text), rectOf(text->mediabox));
}

QString PdfDocument::pageText(int pageIndex) const
{
    return textPage(pageIndex).text;
}

QList<PdfOutlineEntry> PdfDocument::outline() const
{
    fz_context *ctx = m_state->ctx.get();
    bool failed = false;
    fz_outline *outline = loadOutline(ctx, m_state->doc, &failed);
    if (failed)
        throwCaught(ctx, QStringLiteral("cannot read the outline"));
    QList<PdfOutlineEntry> entries;
    appendOutline(outline, 0, m_state->pageCount, entries);
    fz_drop_outline(ctx, outline);
    checkSource(QStringLiteral("cannot read the outline"));
    return entries;
}

namespace
{

// The marks as the copy writes them: at most a line of running head.
PageCopyMarks copyMarks(const PrintHeading &heading)
{
    return {heading.title.left(1000).toUtf8(), heading.runningHead.left(120)};
}

} // namespace

QByteArray PdfDocument::copyPages(int first, int last, const PrintHeading &heading) const
{
    checkPage(first);
    checkPage(last);
    fz_context *ctx = m_state->ctx.get();
    fz_buffer *buffer = writePageCopy(ctx, m_state->doc, first, last, copyMarks(heading));
    if (!buffer)
        throwCaught(ctx, QStringLiteral("cannot copy pages %1 to %2").arg(first + 1).arg(last + 1));
    unsigned char *data = nullptr;
    const size_t size = fz_buffer_storage(ctx, buffer, &data);
    QByteArray copy(reinterpret_cast<const char *>(data), qsizetype(size));
    fz_drop_buffer(ctx, buffer);
    checkSource(QStringLiteral("cannot copy pages %1 to %2").arg(first + 1).arg(last + 1));
    return copy;
}

QString PdfDocument::title() const
{
    fz_context *ctx = m_state->ctx.get();
    char title[1024] = {};
    fz_try(ctx) fz_lookup_metadata(ctx, m_state->doc, FZ_META_INFO_TITLE, title, sizeof title);
    fz_catch(ctx) title[0] = 0;
    return QString::fromUtf8(title);
}
