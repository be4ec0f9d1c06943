// An installation folder read and checked as a whole before anything of it
// is shown, so that a folder that fails leaves the open one as it was.
#pragma once

#include "catalogue/Catalogue.h"
#include "platform/Settings.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

class InstallationError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct OpenedInstallation {
    QString dir; // absolute and clean
    InstallKeys keys;
    QStringList brandingItems;
    std::unique_ptr<Catalogue> catalogue;
    QImage picture; // the start-up picture; null when the catalogue has none
};

// Reads the settings, the branding file and the catalogue of dir, and runs a
// first query on the catalogue (a wrong password fails there). Any failure
// throws InstallationError with a message for the user naming the file.
// Writes nothing.
OpenedInstallation openInstallation(const QString &dir);
