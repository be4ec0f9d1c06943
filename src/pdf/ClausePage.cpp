// A page's printed lines as the clause index reads them, from where MuPDF
// placed their characters.
#include "pdf/ClauseIndex.h"

#include <algorithm>

namespace
{

// How far right a character reaches: a Chinese character a whole em,
// whatever the width table of its font (which some producers write
// wrong, half the advance) says.
float rightEdge(const QString &text, int i, const QRectF &box)
{
    const bool wide = text.at(i).unicode() >= 0x2E80;
    return float(wide ? std::max(box.right(), box.left() + 0.8 * box.height()) : box.right());
}

// The pieces of the printed line from `start` to `end`.
QList<TextPiece> linePieces(const PdfTextPage &page, int start, int end)
{
    QList<TextPiece> pieces;
    float lastRight = 0;
    float lastHeight = 0;
    for (int i = start; i < end; ++i) {
        const QRectF box = page.boxes.value(i);
        if (box.isEmpty())
            continue; // a blank the layout put between pieces
        if (page.text.at(i).isSpace()) {
            lastRight = std::max(lastRight, float(box.right())); // a blank of the text's own
            continue;
        }
        const float gap = float(box.left()) - lastRight;
        if (pieces.isEmpty() || gap > 0.45f * std::max(lastHeight, float(box.height())))
            pieces.append({i, float(box.left()), 0, float(box.top()), float(box.bottom())});
        lastRight = std::max(lastRight, rightEdge(page.text, i, box));
        lastHeight = float(box.height());
        TextPiece &piece = pieces.last();
        piece.right = lastRight;
        piece.top = std::min(piece.top, float(box.top()));
        piece.bottom = std::max(piece.bottom, float(box.bottom()));
    }
    return pieces;
}

} // namespace

ClausePage clausePageOf(const PdfTextPage &page)
{
    ClausePage lines;
    lines.text = page.text;
    QRectF previous;
    bool topKnown = false; // of the line that starts last
    for (int i = 0; i < page.text.size(); ++i) {
        const QRectF box = page.boxes.value(i);
        const bool afterBreak = i > 0 && page.text.at(i - 1) == QLatin1Char('\n');
        const bool lower =
            !box.isEmpty() && !previous.isEmpty() && box.top() >= previous.center().y();
        if (i == 0 || ((afterBreak || lower) && lines.lineStarts.last() != i)) {
            lines.lineStarts.append(i);
            lines.lineTops.append(0);
            topKnown = false;
        }
        if (!box.isEmpty() && !topKnown) {
            lines.lineTops.last() = float(box.top());
            topKnown = true;
        }
        if (!box.isEmpty())
            previous = box;
        else if (page.text.at(i) == QLatin1Char('\n'))
            previous = QRectF();
    }
    if (lines.lineStarts.isEmpty()) {
        lines.lineStarts.append(0);
        lines.lineTops.append(0);
    }
    for (qsizetype line = 0; line < lines.lineStarts.size(); ++line) {
        const int end = line + 1 < lines.lineStarts.size() ? lines.lineStarts.at(line + 1)
                                                           : int(page.text.size());
        lines.pieces += linePieces(page, lines.lineStarts.at(line), end);
    }
    return lines;
}
