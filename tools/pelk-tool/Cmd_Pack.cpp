#include "Commands.h"

int cmdPack(const ToolContext &, const QStringList &)
{
    throw ToolError(QStringLiteral("not built yet"));
}
