// A mark in the left margin of a page, beside the first line of something
// the reader should notice there: a mandatory clause, a bookmark. The page
// view draws it and shows its tool tip.
#pragma once

#include <QColor>
#include <QString>

struct MarginMark {
    int page = -1;   // index from 0
    double top = 0;  // the top of the line it stands beside, in points from the page's top
    QString label;   // one or two characters drawn in the mark ("强")
    QString toolTip; // plain text
    QColor color = QColor(0xc0, 0x10, 0x10);
    int slot = 0; // 0 nearest the page's edge; a line with two marks puts the second in slot 1
};
