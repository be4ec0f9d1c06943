#include "pdf/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// The edges of a box in single precision. The extraction measures in
// float; the heuristics below work on its numbers at that precision, so
// carrying them in a QRectF changes no decision.
struct Edges {
    float x0 = 0;
    float y0 = 0;
    float x1 = 0;
    float y1 = 0;
};

Edges edgesOf(const QRectF &box)
{
    return {float(box.left()), float(box.top()), float(box.right()), float(box.bottom())};
}

bool isEmpty(const Edges &box)
{
    return box.x0 >= box.x1 || box.y0 >= box.y1;
}

// A line box grown by another. An empty box (a line of characters without
// width or height) adds nothing, and is replaced by the other.
Edges unite(Edges a, const Edges &b)
{
    if (isEmpty(b))
        return a;
    if (isEmpty(a))
        return b;
    a.x0 = std::min(a.x0, b.x0);
    a.y0 = std::min(a.y0, b.y0);
    a.x1 = std::max(a.x1, b.x1);
    a.y1 = std::max(a.y1, b.y1);
    return a;
}

bool isWide(QChar c)
{
    // CJK radicals and punctuation, kana, ideographs, Hangul, full-width
    // forms, and the surrogates of the supplementary ideographs.
    return c.unicode() >= 0x2E80;
}

bool isBlank(int c)
{
    return c == ' ' || c == '\t' || c == 0xA0 || c == 0x3000;
}

// One character as placed on the page.
struct Glyph {
    int c = 0;
    QRectF box; // in points from the page's top-left corner
    float originX = 0;
    float size = 0;
    bool wide = false;
};

Glyph glyphOf(const PlacedChar &ch, const Edges &pageBox)
{
    const Edges r = edgesOf(ch.box);
    Glyph glyph;
    glyph.c = ch.c;
    glyph.box = QRectF(QPointF(r.x0 - pageBox.x0, r.y0 - pageBox.y0),
                       QPointF(r.x1 - pageBox.x0, r.y1 - pageBox.y0));
    glyph.originX = ch.originX - pageBox.x0;
    glyph.size = ch.size;
    glyph.wide = ch.c >= 0x2E80;
    return glyph;
}

// What lies between two neighbouring characters of a line.
enum class Gap { None, Space, Piece };

Gap gapBetween(const Glyph &a, const Glyph &b)
{
    const float size = std::max({a.size, b.size, 1.0f});
    if (a.wide && b.wide) {
        // Two Chinese characters: the pen step tells the spacing. The boxes
        // come from the font's width table, which some producers write wrong
        // (half the real advance, say), and would show gaps that are not there.
        const float step = b.originX - a.originX;
        if (step <= 1.5f * size)
            return Gap::None;
        return step > 3 * size ? Gap::Piece : Gap::Space;
    }
    // A wide character advances at least one em, whatever its box says.
    const float right =
        a.wide ? std::max(float(a.box.right()), a.originX + a.size) : float(a.box.right());
    const float gap = float(b.box.left()) - right;
    if (gap > size)
        return Gap::Piece;
    return gap > 0.15f * size ? Gap::Space : Gap::None;
}

// One visual line of text: the characters on one baseline, with where they
// lie on the page.
struct TextLine {
    QString text;
    QList<QRectF> boxes;
    Edges box;      // in the page's own coordinates, like the page box
    float size = 0; // the largest character size in the line
    bool horizontal = true;
    bool pieces = false; // made of separately placed texts (table cells, a title and its page)
    Glyph first, last;   // the outer non-blank characters
};

void appendText(QString &text, QList<QRectF> &boxes, const QString &piece, const QRectF &box)
{
    text += piece;
    for (qsizetype i = 0; i < piece.size(); ++i)
        boxes.append(box);
}

void appendGap(TextLine &line, Gap gap)
{
    if (gap == Gap::None || line.text.endsWith(QLatin1Char(' ')))
        return;
    appendText(line.text, line.boxes, QStringLiteral(" "), QRectF());
    line.pieces = line.pieces || gap == Gap::Piece;
}

void appendGlyph(TextLine &line, const Glyph &glyph)
{
    if (isBlank(glyph.c)) {
        if (!line.text.isEmpty() && !line.text.endsWith(QLatin1Char(' ')))
            appendText(line.text, line.boxes, QStringLiteral(" "), glyph.box);
        return;
    }
    if (line.text.isEmpty())
        line.first = glyph;
    else if (line.horizontal)
        appendGap(line, gapBetween(line.last, glyph));
    const char32_t c = char32_t(glyph.c);
    appendText(line.text, line.boxes, QString::fromUcs4(&c, 1), glyph.box);
    line.last = glyph;
    line.size = std::max(line.size, glyph.size);
}

void trimEnd(TextLine &line)
{
    while (line.text.endsWith(QLatin1Char(' '))) {
        line.text.chop(1);
        line.boxes.removeLast();
    }
}

TextLine readLine(const PlacedLine &line, const Edges &pageBox)
{
    TextLine out;
    out.box = edgesOf(line.box);
    out.horizontal = line.horizontal;
    for (const PlacedChar &ch : line.chars)
        appendGlyph(out, glyphOf(ch, pageBox));
    trimEnd(out);
    return out;
}

bool onSameBaseline(const TextLine &a, const TextLine &b)
{
    return a.horizontal && b.horizontal &&
           std::abs(a.box.y1 - b.box.y1) < 0.5f * std::max(a.size, b.size);
}

// The extraction gives each separately placed text of a visual line (the
// cells of a table row, or characters it thinks stand far apart) as a line of
// its own; they are merged here, in its order, with the gap their pen
// positions show.
void mergeInto(TextLine &merged, const TextLine &next)
{
    appendGap(merged, gapBetween(merged.last, next.first));
    merged.text += next.text;
    merged.boxes += next.boxes;
    merged.box = unite(merged.box, next.box);
    merged.size = std::max(merged.size, next.size);
    merged.pieces = merged.pieces || next.pieces;
    merged.last = next.last;
}

std::vector<TextLine> readLines(const QList<PlacedLine> &placed, const Edges &pageBox)
{
    std::vector<TextLine> lines;
    for (const PlacedLine &line : placed) {
        TextLine read = readLine(line, pageBox);
        if (read.text.isEmpty())
            continue;
        if (!lines.empty() && onSameBaseline(lines.back(), read))
            mergeInto(lines.back(), read);
        else
            lines.push_back(std::move(read));
    }
    return lines;
}

// The edges of the text column: the leftmost start of a line, and the
// rightmost end, taken at least as far right as the margins are equal.
struct Column {
    float left = 0;
    float right = 0;
};

Column textColumn(const std::vector<TextLine> &lines, const Edges &pageBox)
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
// often too loose for the extraction to put a paragraph's lines together, so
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

PdfTextPage joinLines(const std::vector<TextLine> &lines, const Edges &pageBox)
{
    const Column column = textColumn(lines, pageBox);
    PdfTextPage page;
    for (size_t i = 0; i < lines.size(); ++i) {
        const TextLine &next = lines[i];
        if (i > 0) {
            if (!continuesParagraph(lines[i - 1], next, column))
                appendText(page.text, page.boxes, QStringLiteral("\n"), QRectF());
            else if (!isWide(page.text.back()) && !isWide(next.text.front()))
                appendText(page.text, page.boxes, QStringLiteral(" "), QRectF());
        }
        page.text += next.text;
        page.boxes += next.boxes;
    }
    return page;
}

} // namespace

PdfTextPage layoutText(const QList<PlacedLine> &lines, const QRectF &pageBox)
{
    const Edges page = edgesOf(pageBox);
    return joinLines(readLines(lines, page), page);
}
