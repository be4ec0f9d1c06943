// Reading what a user typed into a box.
#pragma once

#include <QString>
#include <QStringList>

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

// A find text as the viewer tab and the page view both take it: spaces,
// control characters and every other Unicode space (the ideographic space
// that Chinese input methods type, the no-break space of pasted text)
// removed at both ends. The tab and the view must trim alike: a find's
// result is matched to the text it was asked for.
inline QString trimFindText(const QString &text)
{
    const auto isSpace = [](QChar c) { return c.unicode() <= 0x20 || c.isSpace(); };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpace(text.at(begin)))
        ++begin;
    while (end > begin && isSpace(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// What separates the words of a typed search text: spaces and control
// characters (U+0000 to U+0020), and the ideographic space that Chinese
// input methods type.
inline bool isBlank(QChar c)
{
    return c.unicode() <= 0x20 || c.unicode() == 0x3000;
}

// The runs of text between blanks, in order (repeats kept).
inline QStringList splitAtBlanks(const QString &text)
{
    QStringList words;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool blank = i == text.size() || isBlank(text.at(i));
        if (!blank && start < 0)
            start = i;
        if (blank && start >= 0) {
            words.append(text.mid(start, i - start));
            start = -1;
        }
    }
    return words;
}
