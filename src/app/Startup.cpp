#include "app/Startup.h"

#include <QGuiApplication>

StartupState prepareStartup(const QString &appDir)
{
    StartupState state;
    state.keys = readInstallKeys(settingsFileIn(appDir));
    const QStringList items =
        readBrandingFile(appDir + QStringLiteral("/fibr.dll"), state.keys.documentKey);
    state.branding = brandingTexts(items);
    if (!items.isEmpty())
        QGuiApplication::setApplicationDisplayName(items.first());
    return state;
}

void registerViewerComponent()
{
    // Nothing to do on Linux: the viewer is part of the executable.
}
