#include "forms/InstallationSwitch.h"

#include "catalogue/OpenedInstallation.h"
#include "platform/Installation.h"
#include "viewer/DocumentLoader.h"

#include <QFileDialog>
#include <QGuiApplication>

QString chooseInstallationFolder(QWidget *parent, const QString &startDir)
{
    return QFileDialog::getExistingDirectory(parent, QStringLiteral("打开标准库"), startDir);
}

void makeInstallationCurrent(OpenedInstallation &opened)
{
    setCurrentInstallation(opened.dir);
    DocumentLoader::setDocumentKey(opened.keys.documentKey);
    // The title keeps Qt's default (the program's name) when the branding
    // file has no item.
    QGuiApplication::setApplicationDisplayName(opened.brandingItems.value(0));
    Catalogue::replaceInstance(std::move(opened.catalogue));
}
