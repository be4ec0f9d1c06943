// Texts the viewer tab hands to the page viewer.
#pragma once

#include "platform/Blanks.h"

#include <QString>

// A search or find text goes to the viewer in a buffer of 512 UTF-16 code
// units with its terminating zero: a longer text is cut at 511 units, never
// inside a surrogate pair.
inline QString limitViewerText(const QString &text)
{
    constexpr qsizetype kMaxUnits = 511;
    if (text.size() <= kMaxUnits)
        return text;
    return text.left(text.at(kMaxUnits - 1).isHighSurrogate() ? kMaxUnits - 1 : kMaxUnits);
}

// The find text in the tab's find box as the finder and the page view get
// it: trimmed by the rule they use (trimFindText), and limited; a find's
// result is matched to this text.
inline QString viewerFindText(const QString &typed)
{
    return trimFindText(limitViewerText(trimFindText(typed)));
}
