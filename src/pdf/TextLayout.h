// The reading order and spacing of a page's text, decided from where its
// characters stand. PDF text carries no spaces, line breaks or paragraphs a
// reader could trust; they are guessed here from gaps, baselines and the
// text column. This unit knows nothing of MuPDF: PdfDocument hands it the
// lines MuPDF's text extraction found, so the guesses can be tested on
// made-up pages.
#pragma once

#include "pdf/PdfTextPage.h"

#include <QList>
#include <QRectF>

// One character as the text extraction placed it, in the page's own
// coordinates (those of the page box given to layoutText).
struct PlacedChar {
    int c = 0;         // the code point as extracted (MuPDF's int)
    QRectF box;        // as wide as the font's width table says
    float originX = 0; // where the pen stood when it was drawn
    float size = 0;    // the type size
};

// One line as the extraction found it. Separately placed texts on one
// baseline may come as lines of their own, and a paragraph's lines always do.
struct PlacedLine {
    QRectF box;             // the extraction's box around the line's characters
    bool horizontal = true; // written left to right on a level baseline
    QList<PlacedChar> chars;
};

// The text of a page from its lines in the extraction's order: paragraphs on
// lines of their own, boxes in points from the page box's top-left corner.
PdfTextPage layoutText(const QList<PlacedLine> &lines, const QRectF &pageBox);
