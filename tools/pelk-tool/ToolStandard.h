// One standard of an installation as the reader sees it once opened: its
// catalogue record, the text of every page and the clause index made from
// them, for the commands that read inside a standard.
#pragma once

#include "ToolContext.h"

#include "catalogue/Records.h"
#include "pdf/ClauseIndex.h"

#include <QList>
#include <QString>

struct LoadedStandard {
    BookRecord book;
    QList<ClausePage> pages; // every page's text, as the viewer's finder reads it
    ClauseIndex index;
    QList<BookRecord> numbers; // every standard's numbers (BookProvider::standardNumbers)
};

// The standard whose number is `number` in the catalogue of `installation`
// ("GB 59001-2021"; blanks and letter case do not count), its document
// deciphered and read page by page. Throws ToolError when the catalogue
// holds no such number or the document cannot be read.
LoadedStandard loadStandard(const ToolContext &context, const QString &installation,
                            const QString &number);
