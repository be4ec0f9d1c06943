// A link of a page: a reference of its text that leads somewhere. The page
// view shows the pointing hand over it and its tool tip after a pause, and
// reports a click; where it leads is for the owner of the view to decide.
#pragma once

#include "pdf/ClauseIndex.h"
#include "pdf/PdfTextPage.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>

struct PageLink {
    PdfTextRange range;             // in the page's text
    QList<QRectF> boxes;            // where it stands on the page, in points (the view fills them)
    std::optional<ClauseItem> item; // an item of the standard shown
    QString standard;               // or another standard, by its number as printed
    qint32 standardID = 0;          // the edition the number means, 0 when none is held
    QString toolTip;                // plain text
    // A click leads somewhere; a number of a standard the catalogue lacks
    // only tells so in its tool tip.
    bool followable = true;
};

// Finds the links of one page from its text. It runs on a worker, for
// several pages in turn: it may read only what it owns or shares read-only.
using LinkFinder = std::function<QList<PageLink>(int pageIndex, const PdfTextPage &text)>;
