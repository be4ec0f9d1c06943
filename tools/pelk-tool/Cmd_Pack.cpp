#include "Commands.h"

#include "Packer.h"

int cmdPack(const ToolContext &context, const QStringList &args)
{
    if (args.size() != 2)
        throw ToolError(QStringLiteral("usage: pack MANIFEST OUTDIR"));
    const PackSummary summary = packInstallation(context, args.at(0), args.at(1));
    printLine(QStringLiteral("packed %1 books, %2 pages, %3 tree nodes into %4")
                  .arg(summary.books)
                  .arg(summary.pages)
                  .arg(summary.nodes)
                  .arg(args.at(1)));
    return 0;
}
