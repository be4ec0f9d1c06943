#include "PdfDocument.h"

#include <QFile>
#include <algorithm>
#include <vector>

extern "C" {
#include <mupdf/fitz.h>
}

// MuPDF reports errors by longjmp out of fz_try. The code between fz_try and
// fz_catch below therefore creates no C++ object with a destructor; the
// error is turned into a PdfError only after the try block has ended.

namespace
{

struct ContextDeleter {
    void operator()(fz_context *ctx) const { fz_drop_context(ctx); }
};
using ContextPtr = std::unique_ptr<fz_context, ContextDeleter>;

// Owns one MuPDF object of a context and drops it with Drop.
template <typename T, void (*Drop)(fz_context *, T *)> class FzOwned
{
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
    throw PdfError(QStringLiteral("%1: %2")
                       .arg(what, QString::fromUtf8(fz_caught_message(ctx)))
                       .toStdString());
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
    fz_try(ctx.get())
    {
        fz_register_document_handlers(ctx.get());
    }
    fz_catch(ctx.get())
    {
        failed = true;
    }
    if (failed)
        throwCaught(ctx.get(), QStringLiteral("cannot set up MuPDF"));
    return ctx;
}

fz_document *openPdf(fz_context *ctx, const QByteArray &bytes)
{
    fz_stream *stream = nullptr;
    fz_document *doc = nullptr;
    bool failed = false;
    fz_var(failed);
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
    fz_always(ctx)
    {
        fz_drop_stream(ctx, stream);
    }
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

// One visual line of text: the characters on one baseline, with where they
// lie on the page.
struct TextLine {
    QString text;
    fz_rect box;
    float size = 0; // the largest character size in the line
    bool horizontal = true;
    bool pieces = false; // made of separately placed texts (table cells, a title and its page)
};

// A wide gap between two characters means separately placed texts; it
// becomes one space.
void appendPiece(TextLine &line, const QString &piece)
{
    if (piece.isEmpty())
        return;
    if (!line.text.isEmpty()) {
        line.text += QLatin1Char(' ');
        line.pieces = true;
    }
    line.text += piece;
}

TextLine readLine(const fz_stext_line *line)
{
    TextLine out;
    out.box = line->bbox;
    out.horizontal = line->wmode == 0 && line->dir.y == 0;
    QString piece;
    float previousRight = 0;
    for (const fz_stext_char *ch = line->first_char; ch; ch = ch->next) {
        const float left = std::min(ch->quad.ll.x, ch->quad.ul.x);
        if (ch != line->first_char && left - previousRight > ch->size) {
            appendPiece(out, piece.trimmed());
            piece.clear();
        }
        piece += QString::fromUcs4(reinterpret_cast<const char32_t *>(&ch->c), 1);
        previousRight = std::max(ch->quad.lr.x, ch->quad.ur.x);
        out.size = std::max(out.size, ch->size);
    }
    appendPiece(out, piece.trimmed());
    return out;
}

bool onSameBaseline(const TextLine &a, const TextLine &b)
{
    return a.horizontal && b.horizontal &&
           std::abs(a.box.y1 - b.box.y1) < 0.5f * std::max(a.size, b.size);
}

// MuPDF gives each separately placed text of a visual line (the cells of a
// table row) as a line of its own; they are merged here, in MuPDF's order.
std::vector<TextLine> readLines(const fz_stext_page *page)
{
    std::vector<TextLine> lines;
    for (const fz_stext_block *block = page->first_block; block; block = block->next) {
        if (block->type != FZ_STEXT_BLOCK_TEXT)
            continue;
        for (const fz_stext_line *line = block->u.t.first_line; line; line = line->next) {
            TextLine read = readLine(line);
            if (read.text.isEmpty())
                continue;
            if (!lines.empty() && onSameBaseline(lines.back(), read)) {
                TextLine &merged = lines.back();
                appendPiece(merged, read.text);
                merged.box = fz_union_rect(merged.box, read.box);
                merged.size = std::max(merged.size, read.size);
            } else {
                lines.push_back(std::move(read));
            }
        }
    }
    return lines;
}

// The edges of the text column: the leftmost start of a line, and the
// rightmost end, taken at least as far right as the margins are equal.
struct Column {
    float left = 0;
    float right = 0;
};

Column textColumn(const std::vector<TextLine> &lines, const fz_rect &pageBox)
{
    Column column{pageBox.x1, 0};
    for (const TextLine &line : lines) {
        if (!line.horizontal)
            continue;
        column.left = std::min(column.left, line.box.x0);
        column.right = std::max(column.right, line.box.x1);
    }
    column.right = std::max(column.right, pageBox.x1 - (column.left - pageBox.x0));
    return column;
}

// Whether `next` continues the paragraph of `previous`: line spacing is
// often too loose for MuPDF to put a paragraph's lines into one block, so
// the layout decides. A line of running text that starts at the left of the
// column and reaches its right edge was broken there; the line right below
// it, in the same type size and starting no further right, goes on with the
// same paragraph.
bool continuesParagraph(const TextLine &previous, const TextLine &next, const Column &column)
{
    if (!previous.horizontal || !next.horizontal || previous.pieces ||
        std::abs(previous.size - next.size) > 0.2f * previous.size)
        return false;
    const float size = std::max(previous.size, 1.0f);
    const float drop = next.box.y1 - previous.box.y1;
    return previous.box.x0 <= column.left + 3.0f * size &&
           previous.box.x1 >= column.right - 1.5f * size && drop > 0.5f * size &&
           drop < 3.0f * size && next.box.x0 <= previous.box.x0 + 0.5f * size;
}

QString joinLines(const std::vector<TextLine> &lines, const fz_rect &pageBox)
{
    const Column column = textColumn(lines, pageBox);
    QString text;
    for (size_t i = 0; i < lines.size(); ++i) {
        const QString &next = lines[i].text;
        if (i > 0) {
            if (!continuesParagraph(lines[i - 1], lines[i], column))
                text += QLatin1Char('\n');
            else if (!isWide(text.back()) && !isWide(next.front()))
                text += QLatin1Char(' ');
        }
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
    fz_context *ctx = m_state->ctx.get();
    int count = 0;
    bool failed = false;
    fz_var(count);
    fz_try(ctx)
    {
        count = fz_count_pages(ctx, m_state->doc->get());
    }
    fz_catch(ctx)
    {
        failed = true;
    }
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
    fz_always(ctx)
    {
        fz_drop_page(ctx, page);
    }
    fz_catch(ctx)
    {
        failed = true;
    }
    if (failed)
        throwCaught(ctx, QStringLiteral("cannot read the text of page %1").arg(pageIndex + 1));

    const TextPageOwner owner(ctx, textPage);
    return joinLines(readLines(textPage), textPage->mediabox);
}
