// The installation's settings file, pelk.conf beside the executable. It holds
// the two keys that the stored files were made with, so that no key is
// compiled into the program.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <stdexcept>

struct InstallKeys {
    std::array<std::uint8_t, 8> documentKey{}; // the file cipher's key (branding file, documents)
    QByteArray cataloguePassword; // the catalogue's page-encryption password
};

class SettingsError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The settings file of an installation directory.
QString settingsFileIn(const QString &installDir);

// Reads both keys. A missing or unreadable file, a missing key, a document
// key that is not 16 hex digits or an empty password throws SettingsError
// whose message names the file and the key.
InstallKeys readInstallKeys(const QString &confFile);
