// pelk-tool sql DIR "SELECT ...": runs one statement on the catalogue through
// the reader's own wrapper and prints the result as TAB-separated UTF-8.
#include "Commands.h"
#include "ToolCatalogue.h"

#include "catalogue/Catalogue.h"
#include "catalogue/Database.h"

namespace
{

// Keeps one row on one line: backslash, TAB, line feed and carriage return
// in a cell are written as \\, \t, \n and \r.
QString escapedCell(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

int cmdSql(const ToolContext &context, const QStringList &args)
{
    if (args.size() != 2)
        throw ToolError(QStringLiteral("usage: sql DIR \"SELECT ...\""));
    const std::unique_ptr<Catalogue> catalogue = openCatalogue(context, args.at(0));
    std::unique_ptr<QueryResult> table;
    try {
        table = catalogue->connection()->query(args.at(1));
    } catch (const DatabaseError &error) {
        throw catalogueError(error);
    }

    // A result without rows has no column names either.
    if (table->rowCount() > 0)
        printLine(table->columnNames().join(QLatin1Char('\t')));
    for (; !table->atEnd(); table->next()) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column)
            cells.append(escapedCell(table->string(column)));
        printLine(cells.join(QLatin1Char('\t')));
    }
    return 0;
}
