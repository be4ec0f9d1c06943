/*
 * Text search and point-to-text geometry over a page's text and its character boxes, where box i
 * belongs to UTF-16 unit i of the text. findInText matches case-insensitively with fullwidth ASCII
 * forms folded to ASCII. highlight turns a range into one rectangle per line, while boundaryAt and
 * wordAt map a point to the nearest character by a distance that favours the point's own line.
 */
#include "pdf/PdfTextPage.h"

#include <cmath>
#include <limits>

QString withAsciiForms(QString text)
{
    for (QChar &c : text) {
        // Fullwidth forms shift down by 0xFEE0, so U+FF21 becomes 'A'; the ideographic space
        // becomes a plain space, so lengths never change.
        if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E)
            c = QChar(c.unicode() - 0xFEE0);
        else if (c.unicode() == 0x3000)
            c = QLatin1Char(' ');
    }
    return text;
}

// Both sides in their ASCII forms: one UTF-16 unit stays one, so the hits'
// places are the text's own.
QList<PdfTextRange> findInText(const QString &text, const QString &needle)
{
    QList<PdfTextRange> hits;
    // An empty needle finds nothing rather than matching at every place.
    if (needle.isEmpty())
        return hits;
    const QString haystack = withAsciiForms(text);
    const QString word = withAsciiForms(needle);
    // Searching resumes after each hit, so hits never overlap: "aa" in "aaa" is found once, at 0.
    for (qsizetype at = haystack.indexOf(word, 0, Qt::CaseInsensitive); at >= 0;
         at = haystack.indexOf(word, at + word.size(), Qt::CaseInsensitive))
        hits.append({int(at), int(word.size())});
    return hits;
}

namespace
{

// Two character boxes belong to one line when they overlap vertically by
// more than half the smaller one.
bool onOneLine(const QRectF &a, const QRectF &b)
{
    const qreal overlap = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
    // Boxes 10 and 8 high that overlap by 5 are one line, since 5 is more than half of 8.
    return overlap > 0.5 * std::min(a.height(), b.height());
}

qreal distance(const QRectF &box, const QPointF &point)
{
    // Zero on an axis where the point lies within the box's span, so a point inside the box has
    // distance 0.
    const qreal dx = std::max({box.left() - point.x(), 0.0, point.x() - box.right()});
    const qreal dy = std::max({box.top() - point.y(), 0.0, point.y() - box.bottom()});
    return std::hypot(dx, dy);
}

int nearestCharacter(const PdfTextPage &page, const QPointF &point)
{
    int nearest = -1;
    qreal best = std::numeric_limits<qreal>::max();
    for (int i = 0; i < page.boxes.size(); ++i) {
        const QRectF &box = page.boxes.at(i);
        // Empty boxes have no place on the page and are never picked; with none left the result is
        // -1.
        if (box.isEmpty())
            continue;
        // Vertical distance weighs more, so a point beside a line picks that
        // line rather than a nearer end of the line above.
        const qreal d = distance(box, point) +
                        2 * std::max({box.top() - point.y(), 0.0, point.y() - box.bottom()});
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    return nearest;
}

bool isChinese(QChar c)
{
    const char16_t u = c.unicode();
    // Surrogate halves count too, so a character outside the BMP is grouped like the other
    // ideographs.
    return (u >= 0x3400 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) || c.isSurrogate();
}

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() && !isChinese(c);
}

} // namespace

QList<QRectF> PdfTextPage::highlight(const PdfTextRange &range) const
{
    QList<QRectF> rects;
    // The range is clamped to the boxes, so one that runs past the page's end or starts below 0 is
    // cut down to fit.
    const int end = std::min<int>(range.start + range.length, int(boxes.size()));
    for (int i = std::max(range.start, 0); i < end; ++i) {
        const QRectF &box = boxes.at(i);
        if (box.isEmpty())
            continue;
        // Compared against the union built so far, so a hit that wraps onto the next line starts a
        // new rectangle.
        if (!rects.isEmpty() && onOneLine(rects.back(), box))
            rects.back() = rects.back().united(box);
        else
            rects.append(box);
    }
    return rects;
}

int PdfTextPage::boundaryAt(const QPointF &point) const
{
    const int nearest = nearestCharacter(*this, point);
    if (nearest < 0)
        return 0;
    const QRectF &box = boxes.at(nearest);
    // A point left of the nearest character's middle falls before it, otherwise after it; a page
    // with no boxes gives 0.
    return point.x() < box.center().x() ? nearest : nearest + 1;
}

PdfTextRange PdfTextPage::wordAt(const QPointF &point) const
{
    const int at = nearestCharacter(*this, point);
    // The point must lie in the character's box grown by 1 on each side; a point only near text
    // selects nothing.
    if (at < 0 || !boxes.at(at).adjusted(-1, -1, 1, 1).contains(point))
        return {};
    const QChar c = text.at(at);
    // A run of ideographs is one word, and so is a run of letters and digits; any other character
    // is a word by itself.
    const auto sameKind = isChinese(c) ? isChinese : isWordCharacter;
    if (!sameKind(c))
        return {at, 1};
    int start = at;
    int end = at + 1;
    while (start > 0 && sameKind(text.at(start - 1)))
        --start;
    while (end < text.size() && sameKind(text.at(end)))
        ++end;
    return {start, end - start};
}
