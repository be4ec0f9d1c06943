#include "Commands.h"

int cmdSql(const ToolContext &, const QStringList &)
{
    throw ToolError(QStringLiteral("not built yet"));
}
