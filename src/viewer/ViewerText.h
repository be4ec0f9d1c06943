// Texts the viewer tab hands to the page viewer.
#pragma once

#include <QString>

// Leading and trailing blanks and control characters do not count.
inline QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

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
