// The references a standard's text makes to its own numbered items:
// "第4.1.3条", "本规范第4.1.3条", "第4.1.3条第2款" (the clause), "第4.1节",
// "第4章", "表4.1.1", "图6.2.2", "式(5.2.1)", "公式（5.2.1）", "附录A". A
// reference broken at a printed line's end ("第4.1.3" | "条", "表4.1" |
// ".1") is read as one, across the blank that joining the lines put
// between Latin characters. A caption or heading at the start of a line
// ("表 4.1.3 ……", "附录A 试验方法") is the item itself, not a reference.
//
// Found here from a page's text, resolved against the standard's clause
// index; the page view makes links of them and pelk-tool lists them. A
// reference names an item of this standard, or (kept for references to
// other standards) a standard's number. No MuPDF, no widgets.
#pragma once

#include "pdf/ClauseIndex.h"
#include "pdf/ClauseNumber.h"

#include <QList>
#include <QString>
#include <optional>

struct TextReference {
    int offset = 0;    // where it starts in the page's text
    int length = 0;    // its length there, the blanks of a line break included
    QString text;      // as printed, without the blanks of a line break: "本规范第4.1.3条"
    ClauseNumber item; // what it names: the clause for "第4.1.3条第2款"
    // Another standard's number as printed ("GB 50009-2012"); empty for an
    // item of this standard. No form of it is read yet.
    QString standard;

    friend bool operator==(const TextReference &, const TextReference &) = default;
};

// Every reference of the page's text, in the order of the text.
QList<TextReference> findReferences(const ClausePage &page);

// A reference with the item it leads to.
struct ResolvedReference {
    TextReference reference;
    ClauseItem target; // in the main text, never the commentary
};

// The references of page `page` (from 0) of the index's standard that lead
// to an item the index holds: a reference to an item the standard lacks, or
// on a running head or page number, is left out.
QList<ResolvedReference> resolveReferences(const ClauseIndex &index, int page,
                                           const ClausePage &text);
