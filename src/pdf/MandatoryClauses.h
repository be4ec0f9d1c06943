// The clauses a standard makes mandatory (强制性条文), as its announcement
// (公告) at the front of the document names them: "其中，第3.0.1、
// 4.1.2（1）、5.1.3条（款）为强制性条文，必须严格执行" names three clauses (a
// clause of which only some items, 款, are mandatory counts as mandatory);
// "本规范为强制性工程建设规范，全部条文必须严格执行" makes every clause
// mandatory. Typefaces are not read: a document whose front says neither has
// no mandatory clauses. No MuPDF, no widgets.
#pragma once

#include "pdf/ClauseNumber.h"

#include <QSet>
#include <QString>

class MandatoryClauses
{
public:
    // Reads the front of a document: the text of the pages before its first
    // chapter, line breaks and page breaks as they come.
    static MandatoryClauses read(const QString &frontText);

    // Whether the announcement names that clause (in the main text;
    // chapters, sections, tables and figures are never mandatory).
    bool contains(const ClauseNumber &number) const;
    bool isEmpty() const { return !m_all && m_numbers.isEmpty(); }
    // Every clause is mandatory.
    bool all() const { return m_all; }
    // The clause numbers named ("4.1.2"), empty when all() is.
    const QSet<QString> &numbers() const { return m_numbers; }

private:
    bool m_all = false;
    QSet<QString> m_numbers;
};
