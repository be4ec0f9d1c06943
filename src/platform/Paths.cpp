/*
 * Turns catalogue paths and user-named paths into full paths, and tests whether they stay inside a
 * folder. resolveStoredPath and isNamedInside judge only the path text after QDir::cleanPath.
 * findFileIgnoringCase matches each step below a base folder against the folder's real entries.
 * realPathInside compares canonical paths, so links are followed before its check.
 */
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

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
    // Leading slashes are dropped so the path is joined below dataDir instead of being read as
    // absolute; a path of slashes only ends up empty and is refused.
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    if (relative.isEmpty())
        return std::nullopt;

    const QString base = QDir::cleanPath(dataDir);
    const QString full = QDir::cleanPath(base + QLatin1Char('/') + relative);
    // Example: dataDir "/d" with "\a\..\..\x" cleans to "/x", which lacks the "/d/" prefix and is
    // refused; "a\.." cleans to "/d" itself and is refused too.
    if (!full.startsWith(base + QLatin1Char('/')))
        return std::nullopt;
    return full;
}

namespace
{

// The entry of dir named like name but for letter case; the exact name wins,
// then the first in sorted order, so the choice does not depend on the
// directory's order.
std::optional<QString> entryIgnoringCase(const QDir &dir, const QString &name)
{
    if (dir.exists(name))
        return name;
    // Sorted by name, so among several case variants the same one is picked on every run.
    const QStringList entries = dir.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    return std::nullopt;
}

} // namespace

std::optional<QString> findFileIgnoringCase(const QString &baseDir, const QString &path)
{
    const QString base = QDir::cleanPath(baseDir);
    const QString full = QDir::cleanPath(path);
    if (QFileInfo(full).isFile())
        return full;
    if (!full.startsWith(base + QLatin1Char('/')))
        return std::nullopt;

    QString found = base;
    // Each matched step is appended before the next is looked up, so "A/b.PDF" can resolve to
    // "a/B.pdf".
    const QStringList steps = full.mid(base.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &step : steps) {
        const std::optional<QString> entry = entryIgnoringCase(QDir(found), step);
        if (!entry)
            return std::nullopt;
        found += QLatin1Char('/') + *entry;
    }
    if (!QFileInfo(found).isFile())
        return std::nullopt;
    return found;
}

std::optional<QString> realPathInside(const QString &dir, const QString &path)
{
    const QString realDir = QFileInfo(dir).canonicalFilePath();
    const QString real = QFileInfo(path).canonicalFilePath();
    if (realDir.isEmpty() || real.isEmpty())
        return std::nullopt;
    // The "/" keeps "/x/inst2" from counting as inside "/x/inst"; dir itself counts.
    if (real != realDir && !real.startsWith(realDir + QLatin1Char('/')))
        return std::nullopt;
    return real;
}

bool isNamedInside(const QString &dir, const QString &path)
{
    const QString base = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath()).startsWith(base + QLatin1Char('/'));
}

QString outsideInstallationMessage(const QString &path)
{
    return QDir::toNativeSeparators(path) + QStringLiteral(" 位于安装文件夹之外，不能读取。");
}
