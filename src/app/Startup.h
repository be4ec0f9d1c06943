// The reader's start-up, up to the point where windows are made.
#pragma once

#include "app/Branding.h"
#include "platform/Settings.h"

#include <QString>

struct StartupState {
    InstallKeys keys;
    BrandingTexts branding;
};

// Reads the settings and the branding file of the installation in appDir and
// titles the application with the first branding item (the title keeps its
// default when the file has no item). Throws std::runtime_error with a
// message for the user when a file is missing or malformed.
StartupState prepareStartup(const QString &appDir);

// The step that registered the page-viewer component with the system. The
// viewer is a widget linked into the program here, so there is nothing to
// register; the step stays so that start-up keeps its order.
void registerViewerComponent();
