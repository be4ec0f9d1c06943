// pelk-tool clauses DIR NUMBER
// Prints the clause index the reader makes of a standard, one item a line:
// ITEM<TAB>PAGE<TAB>MARK<TAB>first words, PAGE from 1, MARK 强制 for a
// mandatory clause. The commentary's items follow under their own label.
#include "Commands.h"
#include "ToolStandard.h"

namespace
{

constexpr int firstWordsLength = 24;

// "4.1.3", "4.1", "4", "附录B", "表4.1.3", "图4.1.3"; the commentary's
// items as "条文说明 4.1.3".
QString itemName(const ClauseItem &item)
{
    const QString name = itemLabel(item.id);
    return item.commentary ? QStringLiteral("条文说明 ") + name : name;
}

// The item's text after its label, on one line, cut short.
QString firstWords(const ClauseIndex &index, const ClauseItem &item)
{
    QString text = index.itemText(item).mid(item.length).simplified();
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    if (text.size() > firstWordsLength)
        text = text.left(firstWordsLength) + QStringLiteral("…");
    return text;
}

} // namespace

int cmdClauses(const ToolContext &context, const QStringList &args)
{
    if (args.size() != 2)
        throw ToolError(QStringLiteral("usage: clauses DIR NUMBER"));
    const LoadedStandard standard = loadStandard(context, args.at(0), args.at(1));
    const ClauseIndex &index = standard.index;
    for (const ClauseItem &item : index.items()) {
        const QString mark = index.isMandatory(item) ? QStringLiteral("强制") : QString();
        printLine(QStringList{itemName(item), QString::number(item.page + 1), mark,
                              firstWords(index, item)}
                      .join(QLatin1Char('\t')));
    }
    return 0;
}
