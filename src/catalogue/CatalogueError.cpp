/*
 * Builds the user message for a failure. A DatabaseError gets the damaged-file prefix, with its
 * detail after a colon; other exceptions give their what() unchanged.
 */
#include "catalogue/CatalogueError.h"

#include "catalogue/Database.h"

QString catalogueErrorMessage(const std::exception &error)
{
    const auto *failure = dynamic_cast<const DatabaseError *>(&error);
    if (!failure)
        return QString::fromUtf8(error.what());
    QString message =
        QStringLiteral("目录文件 data.dat 已损坏或无法读取。\n") + QString::fromUtf8(error.what());
    if (!failure->detail().isEmpty())
        message += QStringLiteral(": ") + failure->detail();
    return message;
}
