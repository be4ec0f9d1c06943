/*
 * Opens an installation's catalogue only after checking that its file exists, and turns a database
 * failure into a ToolError that carries the engine's detail after the message.
 */
#include "ToolCatalogue.h"

#include "catalogue/Catalogue.h"
#include "catalogue/Database.h"

#include <QFileInfo>

std::unique_ptr<Catalogue> openCatalogue(const ToolContext &context, const QString &installDir)
{
    const QString file = catalogueFileIn(installDir);
    // This check comes first so that a missing file is reported as a plain message naming its
    // path.
    if (!QFileInfo(file).isFile())
        throw ToolError(QStringLiteral("no catalogue file %1").arg(file));
    return std::make_unique<Catalogue>(installDir, context.keys().cataloguePassword);
}

ToolError catalogueError(const DatabaseError &error)
{
    QString message = QString::fromUtf8(error.what());
    if (!error.detail().isEmpty())
        message += QStringLiteral(": ") + error.detail();
    return ToolError(message);
}
