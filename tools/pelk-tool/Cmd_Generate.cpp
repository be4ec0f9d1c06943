#include "Commands.h"

int cmdGenerateCatalogue(const ToolContext &, const QStringList &)
{
    throw ToolError(QStringLiteral("not built yet"));
}
