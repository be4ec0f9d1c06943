#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>

QString executableDir()
{
    return QCoreApplication::applicationDirPath();
}

std::optional<QString> resolveStoredPath(const QString &dataDir, const QString &storedPath)
{
    QString relative = storedPath;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A drive letter or a NUL byte has no meaning here.
    if (relative.contains(QLatin1Char(':')) || relative.contains(QChar(0)))
        return std::nullopt;
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    if (relative.isEmpty())
        return std::nullopt;

    const QString base = QDir::cleanPath(dataDir);
    const QString full = QDir::cleanPath(base + QLatin1Char('/') + relative);
    if (!full.startsWith(base + QLatin1Char('/')))
        return std::nullopt;
    return full;
}
