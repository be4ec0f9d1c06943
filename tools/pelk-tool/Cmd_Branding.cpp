#include "Commands.h"

#include "catalogue/Branding.h"

int cmdBranding(const ToolContext &context, const QStringList &args)
{
    if (args.size() != 1)
        throw ToolError(QStringLiteral("usage: branding FILE"));
    const DesKey key = context.keys().documentKey;
    try {
        for (const QString &item : readBrandingFile(args.at(0), key))
            printLine(item);
    } catch (const BrandingError &error) {
        throw ToolError(QString::fromUtf8(error.what()));
    }
    return 0;
}
