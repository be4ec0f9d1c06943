// What the comparison tab shows of two editions and what it exports: one
// row a clause, in the new edition's order, with its status, its numbers
// when they changed ("4.2.3 → 4.2.4") and both texts side by side, the
// characters deleted from the old one struck through and those inserted
// into the new one underlined, each in colour too. The catalogue's names
// and the documents' texts are escaped wherever they go.
#pragma once

#include "catalogue/Records.h"
#include "pdf/EditionCompare.h"

#include <QList>
#include <QString>
#include <QStringList>

struct ComparedRow {
    ComparedClause clause;
    QString olderText; // the clause's words as compared, blanks left out
    QString newerText;
    QList<TextDifference> differences; // of a changed clause
};

struct ComparedEditions {
    BookRecord older;
    BookRecord newer;
    QList<ComparedRow> rows;
    QString summary; // "新增 A 条，删除 R 条，修改 C 条，未变 S 条"
};

// The rows of the clauses compared, with their texts and differences.
QList<ComparedRow> comparedRows(const EditionComparison &comparison, const ClauseIndex &older,
                                const ClauseIndex &newer);

// 新增, 删除, 修改, 未变.
QString changeName(ClauseChange change);
// "4.2.3", or "4.2.3 → 4.2.4" when the clause was renumbered.
QString clauseNumbers(const ComparedClause &clause);

// Which rows are shown: the changed ones only, or all.
QList<qsizetype> shownRows(const ComparedEditions &editions, bool onlyChanges);
// The three cells of a row as rich text: status and numbers, the old text,
// the new one. With links, each side's text links to "older:ROW" or
// "newer:ROW".
QStringList comparedCells(const ComparedRow &row, qsizetype index, bool withLinks);
// The table of rows (changed ones only, or all, or those listed), as rich
// text, under a head naming both editions.
QString comparisonTable(const ComparedEditions &editions, bool onlyChanges, bool withLinks);
QString comparisonTable(const ComparedEditions &editions, const QList<qsizetype> &rows,
                        bool withLinks);
// The whole comparison as one HTML file of its own, for sending.
QString comparisonDocument(const ComparedEditions &editions, bool onlyChanges);
