/*
 * Turns the clause-by-clause comparison of two editions into rich text. comparedRows fills each
 * row with both clause texts and, for changed clauses only, their character differences.
 * comparedCells renders a row's status cell and its two text cells. comparisonTable stacks the
 * rows under a head naming both editions, and comparisonDocument wraps that table in a standalone
 * HTML page. Row indexes from shownRows are positions in editions.rows, so the "older:N" and
 * "newer:N" links keep pointing at the right clause when only changes are listed.
 */
#include "viewer/CompareReport.h"

#include "platform/ShownText.h"

#include <QStringList>

namespace
{

const QString kDeletedStyle =
    QStringLiteral("color:#a40000;background-color:#fde0e0;text-decoration:line-through;");
const QString kInsertedStyle =
    QStringLiteral("color:#005a00;background-color:#d8f3d8;text-decoration:underline;");

// Same, and any value outside the switch, falls through to the neutral colour.
QString statusColour(ClauseChange change)
{
    switch (change) {
    case ClauseChange::Added:
        return QStringLiteral("#005a00");
    case ClauseChange::Removed:
        return QStringLiteral("#a40000");
    case ClauseChange::Changed:
        return QStringLiteral("#8a5a00");
    case ClauseChange::Same:
        break;
    }
    return QStringLiteral("#555555");
}

QString span(const QString &style, const QString &text)
{
    // Only the text is escaped; the style goes in as it is, so callers pass only the constant
    // styles above.
    return QStringLiteral("<span style=\"%1\">%2</span>").arg(style, shownHtml(text));
}

// One side of a changed clause: what it keeps, and what only it has.
QString sideText(const QList<TextDifference> &differences, TextDifference::Kind own)
{
    // Kept runs go on both sides, and each side adds only its own kind of run, marked. For
    // example, runs Kept "ab", Deleted "c", Inserted "d" give the older side "ab" plus a struck
    // "c", and the newer side "ab" plus an underlined "d".
    QString html;
    for (const TextDifference &run : differences) {
        if (run.kind == TextDifference::Kept)
            html += shownHtml(run.text);
        else if (run.kind == own)
            html += span(own == TextDifference::Deleted ? kDeletedStyle : kInsertedStyle, run.text);
    }
    return html;
}

QString cellBody(const QString &number, const QString &textHtml, const QString &link)
{
    // An empty number leaves the whole cell empty, link included.
    if (number.isEmpty())
        return QString();
    // The number is escaped here, but textHtml is already HTML and goes in unchanged.
    const QString body = QStringLiteral("<b>%1</b> %2").arg(shownHtml(number), textHtml);
    return link.isEmpty() ? body : QStringLiteral("<a href=\"%1\">%2</a>").arg(link, body);
}

QString rowHtml(const ComparedRow &row, qsizetype index, bool withLinks)
{
    QString html = QStringLiteral("<tr>");
    // The index is passed through unchanged so that each cell's link names the row's place in
    // editions.rows.
    for (const QString &cell : comparedCells(row, index, withLinks))
        html += QStringLiteral("<td>") + cell + QStringLiteral("</td>");
    return html + QStringLiteral("</tr>");
}

QString editionTitle(const char *which, const BookRecord &book)
{
    // The label is inserted unescaped, so only literal labels belong here.
    return QStringLiteral("%1 %2《%3》")
        .arg(QString::fromUtf8(which), shownHtml(book.Num), shownHtml(book.Name));
}

} // namespace

QList<ComparedRow> comparedRows(const EditionComparison &comparison, const ClauseIndex &older,
                                const ClauseIndex &newer)
{
    QList<ComparedRow> rows;
    // One row per compared clause, in the comparison's order.
    rows.reserve(comparison.clauses.size());
    for (const ComparedClause &clause : comparison.clauses) {
        // A side the clause lacks keeps an empty text.
        ComparedRow row{clause, {}, {}, {}};
        if (clause.older)
            row.olderText = comparedText(older, *clause.older);
        if (clause.newer)
            row.newerText = comparedText(newer, *clause.newer);
        // Only changed clauses get differences; comparedCells reads them for no other status.
        if (clause.change == ClauseChange::Changed)
            row.differences = characterDifferences(row.olderText, row.newerText);
        rows.append(row);
    }
    return rows;
}

QStringList comparedCells(const ComparedRow &row, qsizetype index, bool withLinks)
{
    const ComparedClause &clause = row.clause;
    // Escaped plain texts are the default, and Same clauses keep them unmarked.
    QString olderHtml = shownHtml(row.olderText);
    QString newerHtml = shownHtml(row.newerText);
    if (clause.change == ClauseChange::Changed) {
        olderHtml = sideText(row.differences, TextDifference::Deleted);
        newerHtml = sideText(row.differences, TextDifference::Inserted);
    } else if (clause.change == ClauseChange::Removed) {
        olderHtml = span(kDeletedStyle, row.olderText);
    } else if (clause.change == ClauseChange::Added) {
        newerHtml = span(kInsertedStyle, row.newerText);
    }
    // Filled by two chained arg calls: "older" replaces %1, then the index replaces %2, giving
    // e.g. "older:7" for row 7.
    const QString link = QStringLiteral("%1:%2");
    return {QStringLiteral("<span style=\"color:%1\"><b>%2</b><br>%3</span>")
                .arg(statusColour(clause.change), changeName(clause.change),
                     shownHtml(clauseNumbers(clause))),
            cellBody(clause.olderNumber(), olderHtml,
                     withLinks ? link.arg(QStringLiteral("older")).arg(index) : QString()),
            cellBody(clause.newerNumber(), newerHtml,
                     withLinks ? link.arg(QStringLiteral("newer")).arg(index) : QString())};
}

QString changeName(ClauseChange change)
{
    switch (change) {
    case ClauseChange::Same:
        return QStringLiteral("未变");
    case ClauseChange::Changed:
        return QStringLiteral("修改");
    case ClauseChange::Added:
        return QStringLiteral("新增");
    case ClauseChange::Removed:
        return QStringLiteral("删除");
    }
    // A value outside the enum gets an empty name.
    return QString();
}

QString clauseNumbers(const ComparedClause &clause)
{
    // Renumbered means both sides are present with different numbers, shown e.g. as "4.2.3 →
    // 4.2.4".
    if (clause.older && clause.newer && clause.olderNumber() != clause.newerNumber())
        return clause.olderNumber() + QStringLiteral(" → ") + clause.newerNumber();
    // Otherwise the newer number when there is a newer side, else the older one, as for a removed
    // clause.
    return clause.newer ? clause.newerNumber() : clause.olderNumber();
}

QList<qsizetype> shownRows(const ComparedEditions &editions, bool onlyChanges)
{
    QList<qsizetype> shown;
    // Indexes are kept as they are, not renumbered, so a filtered list still addresses
    // editions.rows.
    for (qsizetype i = 0; i < editions.rows.size(); ++i)
        if (!onlyChanges || editions.rows.at(i).clause.change != ClauseChange::Same)
            shown.append(i);
    return shown;
}

QString comparisonTable(const ComparedEditions &editions, bool onlyChanges, bool withLinks)
{
    return comparisonTable(editions, shownRows(editions, onlyChanges), withLinks);
}

QString comparisonTable(const ComparedEditions &editions, const QList<qsizetype> &rows,
                        bool withLinks)
{
    QStringList html{
        QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"4\" "
                       "style=\"border-collapse:collapse;border-color:#c8c8c8\">")};
    html << QStringLiteral("<tr style=\"background-color:#eeeeee\"><th width=\"12%\">状态</th>"
                           "<th width=\"44%\">%1</th><th width=\"44%\">%2</th></tr>")
                .arg(editionTitle("旧版", editions.older), editionTitle("新版", editions.newer));
    // Each row gets its original index i, not its place in this list, so links stay correct.
    for (const qsizetype i : rows)
        html << rowHtml(editions.rows.at(i), i, withLinks);
    html << QStringLiteral("</table>");
    return html.join(QLatin1Char('\n'));
}

QString comparisonDocument(const ComparedEditions &editions, bool onlyChanges)
{
    const QString title = QStringLiteral("%1 与 %2 条文对照")
                              .arg(shownHtml(editions.older.Num), shownHtml(editions.newer.Num));
    // %1 fills both the title and the heading; the table is built without links, since the
    // standalone file carries no row links.
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
               "<title>%1</title>\n<style>\n"
               "body { font-family: sans-serif; margin: 1.5em; line-height: 1.5; }\n"
               "td, th { vertical-align: top; text-align: left; }\n"
               "</style>\n</head>\n<body>\n<h2>%1</h2>\n<p>%2</p>\n<p>%3</p>\n%4\n</body>\n"
               "</html>\n")
        .arg(title, shownHtml(editions.summary),
             onlyChanges ? QStringLiteral("（只列出有变化的条文）") : QString(),
             comparisonTable(editions, onlyChanges, false));
}
