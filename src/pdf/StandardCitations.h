// Where a page's text cites another standard by its number: "《名称》GB 50009",
// "GB 50009-2012", "GB/T 50001-2017", "JGJ 3-2010", "CECS 28:2012",
// "DB11/T 1234", "现行国家标准《…》GB 50010", in ASCII or full-width letters
// and digits. A number may be broken at a line end anywhere, even inside its
// code ("JG" | "J 3"): the page text joins a paragraph's wrapped lines, and
// a stored page text keeps its line breaks, which are skipped here.
//
// Pure text, no MuPDF: the page view's links, the information page and the
// catalogue-wide scan of pelk-tool call it on any thread.
#pragma once

#include <QList>
#include <QString>

struct StandardCitation {
    int offset = 0;      // where the number starts in the text
    int length = 0;      // up to its last character, line breaks inside counted
    QString number;      // as written, normalised: "GB 50009-2012", "CECS 28:2012"
    QString name;        // the name in 《》 just before it, without the marks; empty if none
    int nameOffset = -1; // where that name's 《 stands; -1 when there is none

    // "GB50009": which standard, whatever the edition.
    QString standard() const;
    bool hasYear() const;
    bool operator==(const StandardCitation &) const = default;
};

// Every citation in the text, in order. Numbers of the standard itself
// (`ownNumber`, its cover and running heads, or the editions it replaces;
// any edition of it) are left out; an empty ownNumber leaves out nothing.
QList<StandardCitation> findStandardCitations(const QString &text,
                                              const QString &ownNumber = QString());

// The citation that covers an offset of the text, if any: what a click or a
// hover at that place of the page means.
const StandardCitation *citationAt(const QList<StandardCitation> &citations, int offset);
