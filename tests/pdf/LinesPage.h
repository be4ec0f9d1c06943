// A page's text made from printed lines, for the tests of what is read
// from page texts (the clause index, the mandatory clauses, editions
// compared): the lines joined by line breaks, each line's start recorded.
// A line that starts with "|" goes on the paragraph before it, as a wrapped
// line does: the page text joins them, and only the line starts tell where
// the printed line broke.
#pragma once

#include "pdf/ClauseIndex.h"

#include <QStringList>

inline ClausePage linesPage(const QStringList &printed)
{
    ClausePage page;
    for (const QString &line : printed) {
        const bool wrapped = line.startsWith(QLatin1Char('|'));
        if (!page.text.isEmpty() && !wrapped)
            page.text += QLatin1Char('\n');
        page.lineStarts.append(int(page.text.size()));
        page.text += wrapped ? line.mid(1) : line;
    }
    return page;
}
