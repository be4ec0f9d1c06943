// Where each numbered item of a standard begins, read from the text of its
// pages: chapters, sections, clauses, appendices, tables and figures, in
// the main text and in the commentary ("条文说明") that repeats the numbers.
//
// An item begins where a printed line starts with its number followed by a
// blank or a Chinese character ("4.1.3 混凝土……", "表 4.1.3 ……"). A line may
// also start with a number that a sentence names ("4.1.3条的规定" after a
// line break); the numbers of a standard run in order through its text, so
// of all the line starts, those that keep that order are the beginnings.
// No MuPDF, no widgets: the viewer builds it off the GUI thread from the
// pages its finder reads.
#pragma once

#include "pdf/ClauseNumber.h"
#include "pdf/MandatoryClauses.h"
#include "pdf/PdfTextPage.h"

#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

// A place in the text: a page (from 0) and an offset into its text.
struct TextPlace {
    int page = 0;
    int offset = 0;
    friend auto operator<=>(const TextPlace &, const TextPlace &) = default;
};

// A run of characters of a printed line that stands apart from the rest
// of the line by a gap wider than a blank: a table's cell, a title beside
// its page number.
struct TextPiece {
    int offset = 0; // where it starts in the page's text
    float left = 0; // its edges, in points from the page's top-left corner
    float right = 0;
    float top = 0;
    float bottom = 0;
    friend bool operator==(const TextPiece &, const TextPiece &) = default;
};

// One page as the index reads it: its text and where each printed line
// starts in it (a paragraph's lines are joined in the text).
struct ClausePage {
    QString text;
    QList<int> lineStarts; // ascending offsets into text, the first 0
    QList<float> lineTops; // where each line's top stands, in points from the page's top
    // The pieces of every printed line, in the text's order: a table's
    // columns are found from them.
    QList<TextPiece> pieces;
};

// The page's printed lines: a paragraph's text is one line of
// PdfTextPage::text, and a new printed line starts where a character sits
// lower on the page than the one before it.
ClausePage clausePageOf(const PdfTextPage &page);

struct ClauseItem {
    ClauseNumber id;
    int page = 0;   // from 0
    int offset = 0; // where its label ("4.1.3", "表 4.1.3", "附录B") starts in the page's text
    int length = 0; // of that label
    float top = 0;  // the top of its line, in points from the page's top (0 when unknown)
    bool commentary = false;

    TextPlace place() const { return {page, offset}; }
    friend bool operator==(const ClauseItem &, const ClauseItem &) = default;
};

struct TableLine; // a printed line of a table, as ClauseIndexTables.cpp reads it

class ClauseIndex
{
public:
    ClauseIndex() = default;
    // Empty when cancelled() (asked now and then) returns true.
    static ClauseIndex build(const QList<ClausePage> &pages,
                             const std::function<bool()> &cancelled = {});

    // Every item found, in the order of the pages.
    const QList<ClauseItem> &items() const { return m_items; }
    bool isEmpty() const { return m_items.isEmpty(); }

    // The item of that number, in the main text or in the commentary.
    std::optional<ClauseItem> find(const ClauseNumber &number, bool commentary = false) const;
    // The item whose text holds that place: the last one that begins at or
    // before it, unless the text of the numbered parts has ended between
    // them (the back matter after the appendices, the commentary's title).
    std::optional<ClauseItem> itemAt(int page, int offset) const;
    std::optional<ClauseItem> itemAt(TextPlace place) const
    {
        return itemAt(place.page, place.offset);
    }
    // The item shown at a height of a page (points from its top): the one
    // that holds the first printed line at or below it, running heads
    // left out; a page's empty foot reads on at the next page's first line.
    std::optional<ClauseItem> itemAtHeight(int page, double top) const;
    // The item of the printed line under a point of a page (the last line
    // that starts above it); nothing above the page's first line of text.
    std::optional<ClauseItem> itemUnder(int page, double y) const;
    // Every item whose text meets the span from `from` to `to`, in order.
    QList<ClauseItem> itemsBetween(TextPlace from, TextPlace to) const;
    // The item that follows `item` in the text (of any kind), if any.
    std::optional<ClauseItem> nextItem(const ClauseItem &item) const;
    // Where the item's text ends: at the next item's label, or where the
    // numbered text ends before it.
    TextPlace itemEnd(const ClauseItem &item) const;

    // The item's text: from its label up to where it ends, across page
    // breaks, without the running heads and page numbers that stand on
    // every page; a paragraph broken by a page break joined as a wrapped
    // line is.
    QString itemText(const ClauseItem &item) const;
    // The text of the items from `first` to `last`, as one.
    QString spanText(const ClauseItem &first, const ClauseItem &last) const;

    // Whether that place of a page's text lies on a running head or page
    // number: a first or last line that stands alike on most pages.
    bool isRunningLine(int page, int offset) const;

    // Whether the announcement at the front names the item a mandatory
    // clause (强制性条文); commentary items never are.
    bool isMandatory(const ClauseItem &item) const
    {
        return !item.commentary && m_mandatory.contains(item.id);
    }
    const MandatoryClauses &mandatoryClauses() const { return m_mandatory; }
    // The pages the index was made from.
    const QList<ClausePage> &pages() const { return m_pages; }

private:
    bool isRepeatedLine(int page, int line) const;
    QString plainSpan(const ClauseItem &first, const ClauseItem &last) const;
    // A table's text (ClauseIndexTables.cpp): a row a line, its cells
    // between tabs, the header once however many pages it runs on.
    QString tableText(const ClauseItem &table) const;
    QList<TableLine> tableLines(const ClauseItem &table) const;
    QString pageSpan(int page, int from, int to) const;
    std::optional<TextPlace> stopAfter(TextPlace place) const;

    QList<ClauseItem> m_items; // in page order
    QList<TextPlace> m_stops;  // where numbered text ends: back matter and commentary titles
    QList<ClausePage> m_pages;
    QSet<QString> m_repeatedLines; // running heads and page numbers, digits as '#'
    MandatoryClauses m_mandatory;
};
