// pelk-tool refs DIR NUMBER
// Prints every reference of a standard's text, one a line, as the reader
// makes links of them: PAGE<TAB>TEXT<TAB>TARGET, PAGE (from 1) where the
// reference begins, TEXT as printed, TARGET ITEM@PAGE for an item of the
// standard ("4.1.3@12", "表4.1.1@7", "附录A@21", "5.2@9", "式5.2.1@14"),
// else "?". A reference to an item the standard lacks, and anything on a
// running head or page number, is no reference.
#include "Commands.h"
#include "ToolStandard.h"

#include "pdf/References.h"

int cmdRefs(const ToolContext &context, const QStringList &args)
{
    if (args.size() != 2)
        throw ToolError(QStringLiteral("usage: refs DIR NUMBER"));
    const LoadedStandard standard = loadStandard(context, args.at(0), args.at(1));
    for (int page = 0; page < standard.pages.size(); ++page) {
        for (const ResolvedReference &resolved :
             resolveReferences(standard.index, page, standard.pages.at(page))) {
            const QString target = QStringLiteral("%1@%2")
                                       .arg(itemLabel(resolved.target.id))
                                       .arg(resolved.target.page + 1);
            printLine(QStringList{QString::number(page + 1), resolved.reference.text, target}.join(
                QLatin1Char('\t')));
        }
    }
    return 0;
}
