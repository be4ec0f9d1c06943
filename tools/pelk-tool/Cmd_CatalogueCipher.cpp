#include "Commands.h"

int cmdEncryptCatalogue(const ToolContext &, const QStringList &)
{
    throw ToolError(QStringLiteral("not built yet"));
}

int cmdDecryptCatalogue(const ToolContext &, const QStringList &)
{
    throw ToolError(QStringLiteral("not built yet"));
}
