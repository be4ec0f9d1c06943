// The subcommands of pelk-tool. Each takes the arguments after its name and
// returns the exit status; failures throw ToolError.
#pragma once

#include "ToolContext.h"

#include <QStringList>

int cmdEncipher(const ToolContext &context, const QStringList &args);
int cmdDecipher(const ToolContext &context, const QStringList &args);
int cmdBranding(const ToolContext &context, const QStringList &args);
// Takes exactly two arguments, the catalogue directory and the statement, and otherwise throws
// ToolError with the usage text. A DatabaseError from the query is rethrown through
// catalogueError. The TAB-joined column names are printed only when the result has rows. Each row
// follows on its own line with every cell escaped. Returns 0.
int cmdSql(const ToolContext &context, const QStringList &args);
int cmdSearch(const ToolContext &context, const QStringList &args);
int cmdEncryptCatalogue(const ToolContext &context, const QStringList &args);
int cmdDecryptCatalogue(const ToolContext &context, const QStringList &args);
int cmdPack(const ToolContext &context, const QStringList &args);
int cmdGenerateCatalogue(const ToolContext &context, const QStringList &args);
int cmdClauses(const ToolContext &context, const QStringList &args);
int cmdRefs(const ToolContext &context, const QStringList &args);
int cmdCitedBy(const ToolContext &context, const QStringList &args);
int cmdCompare(const ToolContext &context, const QStringList &args);
int cmdBookmarks(const ToolContext &context, const QStringList &args);
