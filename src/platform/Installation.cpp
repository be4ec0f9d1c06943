/*
 * Decides whether a folder is an installation and chooses one from several candidates in a fixed
 * order. missingInstallationParts lists each problem it finds, and isInstallation and
 * describeMissingParts are built on that list. findInstallation takes a command-line folder as
 * given; otherwise it takes the first other candidate that passes the check. The folder used last
 * is kept in a per-user settings file. The folder in use is kept in a global, which falls back to
 * the executable's folder.
 */
#include "platform/Installation.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#ifndef PELK_SAMPLE_FROM_BIN
// Where the packaged sample lies relative to the executable's folder, unless the build defines
// another place.
#define PELK_SAMPLE_FROM_BIN "../share/pelk/sample"
#endif

namespace
{

const QString kRememberedKey = QStringLiteral("installation/last");

// Empty means none was set; currentInstallation then answers the executable's folder.
QString g_currentInstallation;

// A file that exists is readable only when it can be opened: the mode bits
// alone do not tell (root, access lists).
bool canRead(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

// Where the reader remembers the installation it last opened.
QString readerSettingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/pelk/reader.conf");
}

} // namespace

QList<MissingPart> missingInstallationParts(const QString &dir)
{
    const QFileInfo folder(dir);
    // A single entry with an empty name stands for the folder itself: here it is missing, below it
    // is unreadable.
    if (dir.isEmpty() || !folder.isDir())
        return {{QString(), false}};
    // Execute permission is needed to reach the files inside the folder.
    if (!folder.isReadable() || !folder.isExecutable())
        return {{QString(), true}};
    // The settings, the catalogue and the optional branding file are read
    // only from inside the installation: a link out of it is refused, so
    // that an installation from elsewhere cannot make the reader read (or
    // show) a file of the machine's.
    QList<MissingPart> missing;
    for (const QString &name : {QStringLiteral("pelk.conf"), QStringLiteral("data/data.dat"),
                                QStringLiteral("fibr.dll")}) {
        // fibr.dll may be absent, but a link by that name that leads to no file is still reported.
        const bool optional = name == QLatin1String("fibr.dll");
        const QString path = dir + QLatin1Char('/') + name;
        const QFileInfo file(path);
        if (!file.isFile()) {
            if (!optional || file.isSymLink())
                missing.append({name, false});
        } else if (!realPathInside(dir, path)) {
            // The third field marks a part whose real path lies outside dir; such a part is
            // reported as outside, not as unreadable.
            missing.append({name, false, true});
        } else if (!canRead(path)) {
            // Reached only for a file inside the folder that cannot be opened.
            missing.append({name, true});
        }
    }
    return missing;
}

bool isInstallation(const QString &dir)
{
    return missingInstallationParts(dir).isEmpty();
}

QString describeMissingParts(const QString &dir, const QList<MissingPart> &missing)
{
    QStringList parts;
    for (const MissingPart &part : missing) {
        if (part.name.isEmpty())
            parts.append(part.unreadable ? QStringLiteral("the folder cannot be read")
                                         : QStringLiteral("no such folder"));
        else
            parts.append(part.outside      ? part.name + QStringLiteral(" leads outside the folder")
                         : part.unreadable ? part.name + QStringLiteral(" cannot be read")
                                           : QStringLiteral("no ") + part.name);
    }
    // Example: an unreadable pelk.conf and no catalogue give "pelk.conf cannot be read, no
    // data/data.dat" after the folder, in loop order.
    return QStringLiteral("%1 is not a PELK installation: %2")
        .arg(QDir::toNativeSeparators(dir), parts.join(QStringLiteral(", ")));
}

InstallationChoice findInstallation(const InstallationCandidates &candidates)
{
    // The command-line folder is taken without any check, ahead of every other candidate.
    if (!candidates.commandLine.isEmpty())
        return {InstallationSource::CommandLine, QDir::cleanPath(candidates.commandLine)};
    const std::pair<InstallationSource, QString> rest[] = {
        {InstallationSource::ExecutableDir, candidates.executableDir},
        {InstallationSource::Remembered, candidates.remembered},
        {InstallationSource::PackagedSample, candidates.packagedSample},
    };
    // Empty candidates are skipped, and the first that passes wins, so the executable's folder
    // comes before the remembered one.
    for (const auto &[source, dir] : rest)
        if (!dir.isEmpty() && isInstallation(dir))
            return {source, QDir::cleanPath(dir)};
    return {};
}

InstallationCandidates installationCandidates(const QString &commandLine)
{
    return {commandLine, executableDir(), rememberedInstallation(), packagedSampleDir()};
}

QString packagedSampleDir()
{
    return QDir::cleanPath(executableDir() + QLatin1Char('/') +
                           QStringLiteral(PELK_SAMPLE_FROM_BIN));
}

QString rememberedInstallation()
{
    // Empty when nothing was remembered or the settings file is absent.
    return QSettings(readerSettingsFile(), QSettings::IniFormat).value(kRememberedKey).toString();
}

void rememberInstallation(const QString &dir)
{
    QSettings settings(readerSettingsFile(), QSettings::IniFormat);
    // Stored as an absolute path, so a relative one given now names the same folder later from
    // another working directory.
    settings.setValue(kRememberedKey, QDir(dir).absolutePath());
}

QString currentInstallation()
{
    return g_currentInstallation.isEmpty() ? executableDir() : g_currentInstallation;
}

void setCurrentInstallation(const QString &dir)
{
    // Example: "inst/../data" from /home/u is stored as /home/u/data; an empty dir clears the
    // global.
    g_currentInstallation = dir.isEmpty() ? QString() : QDir::cleanPath(QDir(dir).absolutePath());
}
