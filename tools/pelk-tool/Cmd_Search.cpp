#include "Commands.h"

int cmdSearch(const ToolContext &, const QStringList &)
{
    throw ToolError(QStringLiteral("not built yet"));
}
