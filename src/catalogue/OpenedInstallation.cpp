/*
 * Opens an installation folder in stages: a check that its parts are present, then the settings
 * and the branding file, then the catalogue and its start-up picture. Every failure leaves as an
 * InstallationError with a message for the user. The result is filled in a local value and
 * returned only when every stage has passed.
 */
#include "catalogue/OpenedInstallation.h"

#include "catalogue/Branding.h"
#include "catalogue/Database.h"
#include "platform/Installation.h"

#include <QDir>

namespace
{

[[noreturn]] void fail(const QString &message)
{
    throw InstallationError(message.toStdString());
}

} // namespace

OpenedInstallation openInstallation(const QString &dir)
{
    OpenedInstallation opened;
    // Every file name below is built from this absolute, cleaned path, so relative or dotted
    // inputs name the same files.
    opened.dir = QDir::cleanPath(QDir(dir).absolutePath());
    if (const QList<MissingPart> missing = missingInstallationParts(opened.dir); !missing.isEmpty())
        fail(describeMissingParts(opened.dir, missing));
    try {
        // readBrandingFile needs the document key just read, so the settings have to be read
        // first.
        opened.keys = readInstallKeys(settingsFileIn(opened.dir));
        opened.brandingItems =
            readBrandingFile(opened.dir + QStringLiteral("/fibr.dll"), opened.keys.documentKey);
    } catch (const std::exception &error) {
        // This throw happens in the handler, so this try does not catch it again.
        fail(QString::fromUtf8(error.what()));
    }
    // Only DatabaseError is caught here; any other exception leaves unchanged.
    try {
        opened.catalogue = std::make_unique<Catalogue>(opened.dir, opened.keys.cataloguePassword);
        // Loading the picture is the first query, so a wrong password shows up here, inside this
        // try.
        opened.picture = opened.catalogue->loadPicture();
    } catch (const DatabaseError &error) {
        // The wrapper's message alone ("Error executing SQL") does not say
        // which file failed or why (a wrong password reads as "not a database").
        fail(
            QStringLiteral("%1\n%2\n%3")
                .arg(QString::fromUtf8(error.what()), catalogueFileIn(opened.dir), error.detail()));
    }
    return opened;
}
