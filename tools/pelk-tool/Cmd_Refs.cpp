// pelk-tool refs DIR NUMBER
// Prints every reference of a standard's text, one a line, as the reader
// makes links of them: PAGE<TAB>TEXT<TAB>TARGET, PAGE (from 1) where the
// reference begins, TEXT as printed. For an item of the standard, TARGET is
// ITEM@PAGE ("4.1.3@12", "表4.1.1@7", "附录A@21", "5.2@9", "式5.2.1@14"); a
// reference to an item the standard lacks, and anything on a running head
// or page number, is no reference. For another standard's number, TARGET
// is the number of the edition it means today ("JGJ 983-2021"), or "?"
// when the catalogue holds none. A page's references come in its order.
#include "Commands.h"
#include "ToolStandard.h"

#include "catalogue/CitedStandards.h"
#include "pdf/References.h"
#include "pdf/StandardCitations.h"

#include <QDate>
#include <algorithm>

namespace
{

struct RefLine {
    int offset = 0;
    QString text;
    QString target;
};

QList<RefLine> itemReferences(const LoadedStandard &standard, int page)
{
    QList<RefLine> lines;
    for (const ResolvedReference &resolved :
         resolveReferences(standard.index, page, standard.pages.at(page)))
        lines.append({resolved.reference.offset, resolved.reference.text,
                      QStringLiteral("%1@%2")
                          .arg(itemLabel(resolved.target.id))
                          .arg(resolved.target.page + 1)});
    return lines;
}

QList<RefLine> citedStandards(const LoadedStandard &standard, const CitedStandards &catalogue,
                              int page)
{
    const QString &text = standard.pages.at(page).text;
    QList<RefLine> lines;
    for (const StandardCitation &citation : findStandardCitations(text, standard.book.Num)) {
        QString printed = text.mid(citation.offset, citation.length);
        printed.remove(QLatin1Char('\n'));
        const ResolvedCitation resolved = catalogue.resolve(citation.number, QDate::currentDate());
        lines.append({citation.offset, printed,
                      resolved.held() ? resolved.edition->Num.trimmed() : QStringLiteral("?")});
    }
    return lines;
}

} // namespace

int cmdRefs(const ToolContext &context, const QStringList &args)
{
    if (args.size() != 2)
        throw ToolError(QStringLiteral("usage: refs DIR NUMBER"));
    const LoadedStandard standard = loadStandard(context, args.at(0), args.at(1));
    const CitedStandards catalogue(standard.numbers);
    for (int page = 0; page < standard.pages.size(); ++page) {
        QList<RefLine> lines =
            itemReferences(standard, page) + citedStandards(standard, catalogue, page);
        std::stable_sort(lines.begin(), lines.end(),
                         [](const RefLine &a, const RefLine &b) { return a.offset < b.offset; });
        for (const RefLine &line : lines)
            printLine(QStringList{QString::number(page + 1), line.text, line.target}.join(
                QLatin1Char('\t')));
    }
    return 0;
}
