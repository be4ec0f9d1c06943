/*
 * Reads the two keys from an installation's INI settings file, checking the file, then the
 * document key, then the password, and throws SettingsError at the first problem found.
 */
#include "platform/Settings.h"

#include <QFileInfo>
#include <QSettings>

namespace
{

QString describe(const QString &confFile, const QString &key, const QString &problem)
{
    // Example: "DIR/pelk.conf: [keys] document_key is missing".
    return QStringLiteral("%1: [keys] %2 %3").arg(confFile, key, problem);
}

std::array<std::uint8_t, 8> parseDocumentKey(const QString &confFile, const QString &text)
{
    static const QString name = QStringLiteral("document_key");
    // Characters outside Latin-1 become '?' here and so fail the hex test.
    const QByteArray hex = text.trimmed().toLatin1();
    const bool allHex =
        std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit((unsigned char)c); });
    if (hex.size() != 16 || !allHex)
        throw SettingsError(
            describe(confFile, name, QStringLiteral("must be 16 hexadecimal digits"))
                .toStdString());
    // Exactly 16 hex digits have passed, so fromHex yields exactly the 8 bytes copied below.
    const QByteArray bytes = QByteArray::fromHex(hex);
    std::array<std::uint8_t, 8> key{};
    std::copy(bytes.begin(), bytes.end(), key.begin());
    return key;
}

} // namespace

QString settingsFileIn(const QString &installDir)
{
    return installDir + QStringLiteral("/pelk.conf");
}

InstallKeys readInstallKeys(const QString &confFile)
{
    const QFileInfo info(confFile);
    // Checked first because QSettings reads a missing file as empty, with no error status.
    if (!info.isFile() || !info.isReadable())
        throw SettingsError(
            QStringLiteral("Cannot read settings file %1").arg(confFile).toStdString());

    QSettings settings(confFile, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        throw SettingsError(
            QStringLiteral("Malformed settings file %1").arg(confFile).toStdString());

    InstallKeys keys;
    const QString documentKey = QStringLiteral("keys/document_key");
    const QString password = QStringLiteral("keys/catalogue_password");
    if (!settings.contains(documentKey))
        throw SettingsError(
            describe(confFile, QStringLiteral("document_key"), QStringLiteral("is missing"))
                .toStdString());
    keys.documentKey = parseDocumentKey(confFile, settings.value(documentKey).toString());

    if (!settings.contains(password))
        throw SettingsError(
            describe(confFile, QStringLiteral("catalogue_password"), QStringLiteral("is missing"))
                .toStdString());
    // The password is kept as its UTF-8 bytes; a key present with no value reads as empty and is
    // refused below.
    keys.cataloguePassword = settings.value(password).toString().toUtf8();
    if (keys.cataloguePassword.isEmpty())
        throw SettingsError(
            describe(confFile, QStringLiteral("catalogue_password"), QStringLiteral("is empty"))
                .toStdString());
    return keys;
}
