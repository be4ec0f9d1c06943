// What the reader remembers for the user between runs (the left panel's
// width, the last file printed to). It lives in the user's own
// configuration directory: the installation may be read-only and shared,
// and is never written.
#pragma once

#include <QString>
#include <QVariant>

// The file the values are kept in (under QStandardPaths' configuration
// location of the user).
QString userSettingsFile();
QVariant userSetting(const QString &key, const QVariant &fallback = {});
void setUserSetting(const QString &key, const QVariant &value);
