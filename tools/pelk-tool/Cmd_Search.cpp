// pelk-tool search DIR --all WORDS --any WORDS
// pelk-tool search DIR --field N=VALUE [--field N=VALUE ...]
// Builds the condition as the search dialog does, runs the list and count
// queries as the result tab is built, and prints the result tree as text.
#include "Commands.h"
#include "ToolCatalogue.h"

#include "catalogue/Catalogue.h"
#include "catalogue/Database.h"
#include "catalogue/SearchConditions.h"
#include "catalogue/SearchResults.h"
#include "catalogue/TreeProvider.h"

namespace
{

struct SearchRequest {
    QString installDir;
    QString allWords;
    QString anyWords;
    bool fullText = false;
    QList<FieldRow> fieldRows;
};

FieldRow parseFieldRow(const QString &argument)
{
    const qsizetype equals = argument.indexOf(QLatin1Char('='));
    bool ok = false;
    const int field = equals > 0 ? argument.left(equals).toInt(&ok) : -1;
    if (!ok || field < 0 || field >= kFieldConditionCount)
        throw ToolError(QStringLiteral("--field takes N=VALUE with N from 0 to %1, not %2")
                            .arg(kFieldConditionCount - 1)
                            .arg(argument));
    return {field, argument.mid(equals + 1)};
}

SearchRequest parseRequest(const QStringList &args)
{
    if (args.isEmpty())
        throw ToolError(QStringLiteral("usage: search DIR [--all WORDS] [--any WORDS] | "
                                       "[--field N=VALUE ...]"));
    SearchRequest request;
    request.installDir = args.at(0);
    for (qsizetype i = 1; i < args.size(); i += 2) {
        const QString &option = args.at(i);
        if (i + 1 >= args.size())
            throw ToolError(QStringLiteral("%1 needs a value").arg(option));
        const QString &value = args.at(i + 1);
        if (option == QLatin1String("--all")) {
            request.allWords = value;
            request.fullText = true;
        } else if (option == QLatin1String("--any")) {
            request.anyWords = value;
            request.fullText = true;
        } else if (option == QLatin1String("--field")) {
            request.fieldRows.append(parseFieldRow(value));
        } else {
            throw ToolError(QStringLiteral("unknown option %1").arg(option));
        }
    }
    if (request.fullText && !request.fieldRows.isEmpty())
        throw ToolError(QStringLiteral("search either the full text or the catalogue fields"));
    if (request.fieldRows.size() > kFieldRowCount)
        throw ToolError(QStringLiteral("at most %1 --field rows").arg(kFieldRowCount));
    return request;
}

QString rootCaption(const QString &caption, qint32 count)
{
    return QStringLiteral("[") + caption + QStringLiteral("]检索结果：共找到") +
           QString::number(count) + QStringLiteral("本规范");
}

// As the reader's result entries: the standard's number, then its name.
QString bookCaption(const QString &number, const QString &name)
{
    return number.isEmpty() ? name : number + QLatin1Char(' ') + name;
}

// Standards and their page hits; a new standard starts whenever the BookID
// differs from the previous hit's, so the hits group by runs.
void printFullTextResults(TreeProvider &provider, const FullTextSearch &search)
{
    const FullTextResults results = readFullTextResults(provider, search.condition);
    printLine(rootCaption(search.caption, results.books));
    for (qsizetype row = 0; row < results.hits.size(); ++row) {
        const ContentHit &hit = results.hits.at(row);
        if (row == 0 || hit.BookID != results.hits.at(row - 1).BookID)
            printLine(QStringLiteral("  ") +
                      bookCaption(results.numbers.value(hit.BookID), hit.Name));
        printLine(QStringLiteral("    第") + QString::number(hit.Page) + QStringLiteral("页"));
    }
}

void printCatalogueResults(TreeProvider &provider, const CatalogueSearch &search)
{
    const CatalogueResults results = readCatalogueResults(provider, search.condition);
    printLine(rootCaption(search.caption, results.count));
    for (const BookHit &book : results.books)
        printLine(QStringLiteral("  ") + bookCaption(results.numbers.value(book.ID), book.Name));
}

} // namespace

int cmdSearch(const ToolContext &context, const QStringList &args)
{
    const SearchRequest request = parseRequest(args);
    std::optional<FullTextSearch> fullText;
    std::optional<CatalogueSearch> fields;
    if (request.fullText)
        fullText = buildFullTextSearch(request.allWords, request.anyWords);
    else
        fields = buildCatalogueSearch(request.fieldRows);
    if (!fullText && !fields)
        throw ToolError(QStringLiteral("nothing to search for (请输入查询条件！)"));

    const std::unique_ptr<Catalogue> catalogue = openCatalogue(context, request.installDir);
    try {
        if (fullText)
            printFullTextResults(*catalogue->treeProvider(), *fullText);
        else
            printCatalogueResults(*catalogue->treeProvider(), *fields);
    } catch (const DatabaseError &error) {
        throw catalogueError(error);
    }
    return 0;
}
