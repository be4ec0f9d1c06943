// The text of one page in reading order, with where each character lies.
// Find, selection and the catalogue's page text all read this one value,
// so what is found is what is marked and what is copied.
#pragma once

#include <QList>
#include <QMetaType>
#include <QPointF>
#include <QRectF>
#include <QString>

struct PdfTextRange {
    int start = 0;
    int length = 0;
    friend bool operator==(const PdfTextRange &, const PdfTextRange &) = default;
};

// Every hit of `needle` in `text`, without overlaps, ignoring case and
// width: "C30" finds "c30" and "Ｃ３０" (full-width ASCII forms and the
// ideographic space read as their ASCII forms).
QList<PdfTextRange> findInText(const QString &text, const QString &needle);
// The text with full-width ASCII forms as ASCII, unit for unit.
QString withAsciiForms(QString text);

struct PdfTextPage {
    // Paragraphs on lines of their own; the lines of a paragraph joined with
    // nothing between Chinese characters and one space between Latin words.
    QString text;
    // One box per UTF-16 unit of `text`, in points from the page's top-left
    // corner; an empty box for the spaces and line breaks the reader added.
    QList<QRectF> boxes;

    bool isEmpty() const { return text.isEmpty(); }

    // The boxes of a run of characters, joined into one rectangle per line.
    QList<QRectF> highlight(const PdfTextRange &range) const;
    // Where a selection that starts or ends at `point` falls: the index of
    // the character boundary nearest to it (0 .. text.size()).
    int boundaryAt(const QPointF &point) const;
    // The word under `point`: a run of letters and digits, or a run of
    // Chinese characters; empty when the point is on no character.
    PdfTextRange wordAt(const QPointF &point) const;
};

Q_DECLARE_METATYPE(PdfTextPage)
