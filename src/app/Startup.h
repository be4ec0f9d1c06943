// The reader's start-up: settings, branding file, splash, main window,
// message loop, and the last-resort error display around all of them.
#pragma once

#include "catalogue/Branding.h"
#include "platform/Settings.h"

#include <QString>
#include <functional>
#include <stdexcept>

class QApplication;
class MainWindow;

struct StartupState {
    InstallKeys keys;
    BrandingTexts branding;
};

class StartupError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Reads the settings and the branding file of the installation in appDir and
// titles the application with the first branding item (the title keeps its
// default when the file has no item). Throws std::runtime_error with a
// message for the user when a file is missing or malformed.
StartupState prepareStartup(const QString &appDir);

// The catalogue must be there before anything opens it; a missing one is
// named the way a missing branding file is (StartupError).
void requireCatalogue(const QString &appDir);

// The step that registered the page-viewer component with the system. The
// viewer is a widget linked into the program here, so there is nothing to
// register; the step stays so that start-up keeps its order.
void registerViewerComponent();

// What the entry does around its windows. Unset members do what the reader
// does; a test sets them to watch the entry without a person at the screen.
struct StartupHooks {
    // The top-level error display (default: showApplicationError).
    std::function<void(const QString &message)> showError;
    // Runs once the main window is shown and the message loop runs.
    std::function<void(MainWindow &window)> windowShown;
    // Asks for an installation folder when the one found fails (default:
    // the folder chooser); empty: the user gave up.
    std::function<QString()> chooseInstallation;
};

// The whole entry after the application object exists, on the installation
// folder named on the command line or else the one the rules find
// (platform/Installation.h): returns when the main window has closed, or
// after a start-up error has been shown. Always 0.
int runReader(QApplication &app, const StartupHooks &hooks = {}, const QString &installation = {});
