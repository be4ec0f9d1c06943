#include "PdfDocument.h"

#include <QFile>

extern "C" {
#include <mupdf/fitz.h>
}

// MuPDF reports errors by longjmp out of fz_try. The code between fz_try and
// fz_catch below therefore creates no C++ object with a destructor; the
// error is turned into a PdfError only after the try block has ended.

namespace {

struct ContextDeleter {
    void operator()(fz_context *ctx) const { fz_drop_context(ctx); }
};
using ContextPtr = std::unique_ptr<fz_context, ContextDeleter>;

// Owns one MuPDF object of a context and drops it with Drop.
template <typename T, void (*Drop)(fz_context *, T *)>
class FzOwned {
public:
    FzOwned(fz_context *ctx, T *object) : m_ctx(ctx), m_object(object) {}
    FzOwned(const FzOwned &) = delete;
    FzOwned &operator=(const FzOwned &) = delete;
    ~FzOwned()
    {
        if (m_object)
            Drop(m_ctx, m_object);
    }
    T *get() const { return m_object; }

private:
    fz_context *m_ctx;
    T *m_object;
};

using DocumentOwner = FzOwned<fz_document, fz_drop_document>;
using TextPageOwner = FzOwned<fz_stext_page, fz_drop_stext_page>;

[[noreturn]] void throwCaught(fz_context *ctx, const QString &what)
{
    throw PdfError(
        QStringLiteral("%1: %2").arg(what, QString::fromUtf8(fz_caught_message(ctx))).toStdString());
}

void ignoreMessage(void *, const char *) {}

ContextPtr newContext()
{
    ContextPtr ctx(fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT));
    if (!ctx)
        throw PdfError("cannot create a MuPDF context");
    // Failures reach the caller as exceptions; MuPDF's own printing of
    // warnings about repaired files would only clutter standard error.
    fz_set_warning_callback(ctx.get(), ignoreMessage, nullptr);
    fz_set_error_callback(ctx.get(), ignoreMessage, nullptr);

    bool failed = false;
    fz_try(ctx.get()) { fz_register_document_handlers(ctx.get()); }
    fz_catch(ctx.get()) { failed = true; }
    if (failed)
        throwCaught(ctx.get(), QStringLiteral("cannot set up MuPDF"));
    return ctx;
}

fz_document *openPdf(fz_context *ctx, const QByteArray &bytes)
{
    fz_stream *stream = nullptr;
    fz_document *doc = nullptr;
    bool failed = false;
    fz_var(stream);
    fz_var(doc);
    fz_try(ctx)
    {
        stream = fz_open_memory(ctx, reinterpret_cast<const unsigned char *>(bytes.constData()),
                                size_t(bytes.size()));
        doc = fz_open_document_with_stream(ctx, "application/pdf", stream);
        if (fz_needs_password(ctx, doc))
            fz_throw(ctx, FZ_ERROR_GENERIC, "the document is protected by a password");
        fz_count_pages(ctx, doc); // a file without a page tree fails here, not later
    }
    fz_always(ctx) { fz_drop_stream(ctx, stream); }
    fz_catch(ctx)
    {
        fz_drop_document(ctx, doc);
        failed = true;
    }
    if (failed)
        throwCaught(ctx, QStringLiteral("cannot open the PDF document"));
    return doc;
}

bool isWide(QChar c)
{
    // CJK radicals and punctuation, kana, ideographs, Hangul, full-width
    // forms, and the surrogates of the supplementary ideographs.
    return c.unicode() >= 0x2E80;
}

QString lineText(const fz_stext_line *line)
{
    QString text;
    for (const fz_stext_char *ch = line->first_char; ch; ch = ch->next)
        text += QString::fromUcs4(reinterpret_cast<const char32_t *>(&ch->c), 1);
    return text.trimmed();
}

QString blockText(const fz_stext_block *block)
{
    QString text;
    for (const fz_stext_line *line = block->u.t.first_line; line; line = line->next) {
        const QString next = lineText(line);
        if (next.isEmpty())
            continue;
        if (!text.isEmpty() && !isWide(text.back()) && !isWide(next.front()))
            text += QLatin1Char(' ');
        text += next;
    }
    return text;
}

} // namespace

struct PdfDocument::State {
    // Declared in this order so that the document is dropped before the
    // bytes it reads and the context it lives in.
    ContextPtr ctx;
    QByteArray bytes;
    std::unique_ptr<DocumentOwner> doc;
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
    state->doc = std::make_unique<DocumentOwner>(ctx, openPdf(ctx, state->bytes));
    return PdfDocument(std::move(state));
}

PdfDocument PdfDocument::fromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PdfError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()).toStdString());
    const QByteArray bytes = file.readAll();
    try {
        return fromData(bytes);
    } catch (const PdfError &error) {
        throw PdfError(QStringLiteral("%1: %2").arg(path, QString::fromUtf8(error.what())).toStdString());
    }
}

int PdfDocument::pageCount() const
{
    fz_context *ctx = m_state->ctx.get();
    int count = 0;
    bool failed = false;
    fz_var(count);
    fz_try(ctx) { count = fz_count_pages(ctx, m_state->doc->get()); }
    fz_catch(ctx) { failed = true; }
    if (failed)
        throwCaught(ctx, QStringLiteral("cannot count the pages"));
    return count;
}

QString PdfDocument::pageText(int pageIndex) const
{
    if (pageIndex < 0 || pageIndex >= pageCount())
        throw PdfError(QStringLiteral("no page %1 in a document of %2 pages")
                           .arg(pageIndex + 1)
                           .arg(pageCount())
                           .toStdString());

    fz_context *ctx = m_state->ctx.get();
    fz_page *page = nullptr;
    fz_stext_page *textPage = nullptr;
    bool failed = false;
    fz_var(page);
    fz_var(textPage);
    fz_try(ctx)
    {
        page = fz_load_page(ctx, m_state->doc->get(), pageIndex);
        // Characters outside the page box are not part of what a reader sees.
        fz_stext_options options{};
        options.flags = FZ_STEXT_MEDIABOX_CLIP;
        textPage = fz_new_stext_page_from_page(ctx, page, &options);
    }
    fz_always(ctx) { fz_drop_page(ctx, page); }
    fz_catch(ctx) { failed = true; }
    if (failed)
        throwCaught(ctx, QStringLiteral("cannot read the text of page %1").arg(pageIndex + 1));

    const TextPageOwner owner(ctx, textPage);
    QStringList blocks;
    for (const fz_stext_block *block = textPage->first_block; block; block = block->next) {
        if (block->type != FZ_STEXT_BLOCK_TEXT)
            continue;
        const QString text = blockText(block);
        if (!text.isEmpty())
            blocks.append(text);
    }
    return blocks.join(QLatin1Char('\n'));
}
