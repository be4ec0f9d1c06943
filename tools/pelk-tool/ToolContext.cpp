/*
 * Provides the services every command shares: keys read lazily from the settings file, whole-file
 * reads and writes that report failure as ToolError, and UTF-8 line output.
 */
#include "ToolContext.h"

#include <QFile>
#include <QSaveFile>
#include <cstdio>

const InstallKeys &ToolContext::keys() const
{
    // The settings file is read only on the first call that succeeds; after that the cached keys
    // are returned. A SettingsError becomes a ToolError, so main reports it like any command
    // failure.
    if (!m_keys) {
        try {
            m_keys = readInstallKeys(m_confFile);
        } catch (const SettingsError &error) {
            throw ToolError(QString::fromUtf8(error.what()));
        }
    }
    return *m_keys;
}

QByteArray readWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ToolError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    // readAll does not throw, so a read error is detected afterwards through error().
    if (file.error() != QFileDevice::NoError)
        throw ToolError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return bytes;
}

void writeWholeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // A short write or a failed commit throws. An uncommitted QSaveFile discards its temporary
    // file, so the target is left untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ToolError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

void printLine(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stdout);
    std::fputc('\n', stdout);
}
