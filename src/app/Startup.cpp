#include "app/Startup.h"

#include "app/Application.h"
#include "catalogue/Catalogue.h"
#include "catalogue/Database.h"
#include "forms/AppLook.h"
#include "forms/MainWindow.h"
#include "forms/SplashWindow.h"
#include "platform/Background.h"
#include "platform/Paths.h"
#include "viewer/BookTab.h"
#include "viewer/DocumentLoader.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QScreen>
#include <QTimer>
#include <QTranslator>
#include <QtDebug>
#include <chrono>
#include <memory>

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

void requireCatalogue(const QString &appDir)
{
    const QString file = catalogueFileIn(appDir);
    if (!QFileInfo(file).isFile())
        throw StartupError(QStringLiteral("Cannot open file %1").arg(file).toStdString());
}

void registerViewerComponent()
{
    // Nothing to do on Linux: the viewer is part of the executable.
}

namespace
{

// How long quitting waits for work still running off the GUI thread.
constexpr std::chrono::seconds kBackgroundWorkBound{5};

void showSplash(SplashWindow &splash)
{
    splash.setCursor(Qt::WaitCursor);
    splash.show();
    splash.repaint();
    QApplication::processEvents();
}

// Qt's own texts (the message boxes' buttons, the edits' and text browsers'
// menus) in Chinese like the rest of the reader, from Debian's
// qt6-translations-l10n; without that file they stay in English.
void translateQtTexts(QApplication &app)
{
    auto *translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_zh_CN"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

// Without a window manager (a bare X server) maximising alone does nothing.
void showMaximised(MainWindow &window)
{
    if (const QScreen *screen = window.screen())
        window.setGeometry(screen->availableGeometry());
    window.showMaximized();
}

int runWindows(QApplication &app, const StartupHooks &hooks)
{
    const QString appDir = executableDir();
    const StartupState state = prepareStartup(appDir);
    DocumentLoader::setDocumentKey(state.keys.documentKey); // the documents' key, read once
    requireCatalogue(appDir);
    std::unique_ptr<SplashWindow> splash;
    std::unique_ptr<MainWindow> window;
    try {
        splash = std::make_unique<SplashWindow>();
        showSplash(*splash);
        registerViewerComponent();
        window = std::make_unique<MainWindow>();
    } catch (const DatabaseError &error) {
        // The wrapper's message alone ("Error executing SQL") does not say
        // which file failed or why (a wrong password reads as "not a database").
        throw StartupError(
            QStringLiteral("%1\n%2\n%3")
                .arg(QString::fromUtf8(error.what()), catalogueFileIn(appDir), error.detail())
                .toStdString());
    }
    window->setBranding(state.branding);
    splash.reset();
    showMaximised(*window);
    if (hooks.windowShown)
        QTimer::singleShot(0, window.get(), [&window, &hooks] { hooks.windowShown(*window); });
    app.exec();
    // Work still running is cancelled and waited for while the windows it
    // reports to exist, and before any static object goes.
    if (!background::shutdown(kBackgroundWorkBound))
        qWarning("background work still running after %lld s; quitting anyway",
                 static_cast<long long>(kBackgroundWorkBound.count()));
    return 0;
}

} // namespace

int runReader(QApplication &app, const StartupHooks &hooks)
{
    const auto showError = hooks.showError ? hooks.showError : showApplicationError;
    applyApplicationLook(app);
    translateQtTexts(app);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pelk/look/pelk.svg")));
    // Launchers and task bars match the window to share/applications/pelk.desktop.
    QGuiApplication::setDesktopFileName(QStringLiteral("pelk"));
    try {
        return runWindows(app, hooks);
    } catch (const std::exception &error) {
        showError(QString::fromUtf8(error.what()));
    } catch (...) {
        showError(QString());
    }
    return 0;
}
