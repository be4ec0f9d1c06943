/*
 * Keeps per-user values in one INI file under the user's generic configuration folder, opening it
 * anew for each read and write.
 */
#include "platform/UserSettings.h"

#include <QSettings>
#include <QStandardPaths>

QString userSettingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/pelk/user.conf");
}

QVariant userSetting(const QString &key, const QVariant &fallback)
{
    const QSettings settings(userSettingsFile(), QSettings::IniFormat);
    return settings.value(key, fallback);
}

void setUserSetting(const QString &key, const QVariant &value)
{
    // QSettings writes the value back when it is destroyed at return.
    QSettings settings(userSettingsFile(), QSettings::IniFormat);
    settings.setValue(key, value);
}
