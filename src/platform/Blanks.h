// Reading what a user typed into a box.
#pragma once

#include <QString>

// Leading and trailing spaces and control characters (U+0000 to U+0020)
// removed; other blanks, such as the ideographic space, stay.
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
