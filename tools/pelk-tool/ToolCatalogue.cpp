#include "ToolCatalogue.h"

#include "DataProvider/Unit_DataBase.h"
#include "DataProvider/Unit_Mydb.h"

#include <QFileInfo>

std::unique_ptr<TDataBase> openCatalogue(const ToolContext &context, const QString &installDir)
{
    const QString file = catalogueFileIn(installDir);
    if (!QFileInfo(file).isFile())
        throw ToolError(QStringLiteral("no catalogue file %1").arg(file));
    return std::make_unique<TDataBase>(installDir, context.keys().cataloguePassword);
}

ToolError catalogueError(const TMYDBError &error)
{
    QString message = QString::fromUtf8(error.what());
    if (!error.detail().isEmpty())
        message += QStringLiteral(": ") + error.detail();
    return ToolError(message);
}
