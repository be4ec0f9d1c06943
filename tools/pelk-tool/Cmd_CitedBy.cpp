// pelk-tool cited-by DIR NUMBER
// Prints the standards of the catalogue whose text cites the standard
// NUMBER, one a line: NUMBER<TAB>PAGE, PAGE that of its first citation
// (from 1). The full-text search narrows the pages down to those holding
// the number's code and serial, as `search` would; the citations found in
// them decide. A citation counts when it means that edition: with its
// year, or without a year when the edition is the one in force; the
// standard's own editions are left out.
#include "Commands.h"
#include "ToolCatalogue.h"

#include "catalogue/BookProvider.h"
#include "catalogue/Catalogue.h"
#include "catalogue/CitedStandards.h"
#include "catalogue/Database.h"
#include "catalogue/TreeProvider.h"
#include "pdf/StandardCitations.h"

#include <QDate>
#include <map>

int cmdCitedBy(const ToolContext &context, const QStringList &args)
{
    if (args.size() != 2)
        throw ToolError(QStringLiteral("usage: cited-by DIR NUMBER"));
    const std::unique_ptr<Catalogue> catalogue = openCatalogue(context, args.at(0));
    try {
        const QList<BookRecord> books = catalogue->bookProvider()->standardNumbers();
        const CitedStandards standards(books);
        const QDate today = QDate::currentDate();
        const std::optional<CitingTarget> target = standards.citingTarget(args.at(1), today);
        if (!target)
            throw ToolError(QStringLiteral("the catalogue of %1 holds no standard numbered %2")
                                .arg(args.at(0), args.at(1)));
        QHash<qint32, QString> numbers;
        for (const BookRecord &book : books)
            numbers.insert(book.ID, book.Num);

        QList<qint32> order;            // the citing standards, as the scan meets them
        std::map<qint32, qint32> first; // their first citing page
        const FullTextSearch search = citingPagesSearch(target->number);
        for (const PageText &page :
             catalogue->treeProvider()->searchContentTexts(search.condition)) {
            const auto known = first.find(page.BookID);
            if (known != first.end() && known->second <= page.Page)
                continue;
            const QString own = numbers.value(page.BookID);
            bool cites = false;
            for (const StandardCitation &citation : findStandardCitations(page.Content, own))
                cites = cites || target->isMeantBy(citation.number);
            if (!cites)
                continue;
            if (known == first.end())
                order.append(page.BookID);
            first[page.BookID] = page.Page;
        }
        for (const qint32 book : order)
            printLine(numbers.value(book) + QLatin1Char('\t') + QString::number(first[book]));
    } catch (const DatabaseError &error) {
        throw catalogueError(error);
    }
    return 0;
}
