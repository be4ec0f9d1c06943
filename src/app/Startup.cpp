#include "app/Startup.h"

#include "app/Application.h"
#include "catalogue/Catalogue.h"
#include "catalogue/Database.h"
#include "catalogue/OpenedInstallation.h"
#include "forms/AppLook.h"
#include "forms/InstallationSwitch.h"
#include "forms/MainWindow.h"
#include "forms/SplashWindow.h"
#include "platform/Background.h"
#include "platform/Installation.h"
#include "platform/Paths.h"
#include "platform/ShownText.h"
#include "viewer/BookTab.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QScreen>
#include <QTimer>
#include <QTranslator>
#include <QtDebug>
#include <chrono>
#include <memory>
#include <optional>

StartupState prepareStartup(const QString &appDir)
{
    StartupState state;
    state.keys = readInstallKeys(settingsFileIn(appDir));
    const QStringList items =
        readBrandingFile(appDir + QStringLiteral("/fibr.dll"), state.keys.documentKey);
    state.branding = brandingTexts(items);
    if (!items.isEmpty())
        QGuiApplication::setApplicationDisplayName(shortenedText(items.first(), 256));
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

// QT_LOGGING_RULES="pelk.startup.info=true" tells which installation the
// reader shows, once its window is up (the package's test waits for it).
Q_LOGGING_CATEGORY(startupLog, "pelk.startup", QtWarningMsg)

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

// The message shown when no folder counts as an installation: what the
// executable's folder lacks, as before there were other places to look.
QString noInstallationMessage()
{
    const QString dir = executableDir();
    return describeMissingParts(dir, missingInstallationParts(dir));
}

// The installation to start with: the folder named on the command line
// (whose failure ends the start), else the first folder that counts. When
// that one fails the user is told and may choose another folder, until one
// opens or the chooser is cancelled (nothing to show).
std::optional<OpenedInstallation> openStartInstallation(const QString &named,
                                                        const StartupHooks &hooks)
{
    if (!named.isEmpty())
        return openInstallation(named);
    const auto showError = hooks.showError ? hooks.showError : showApplicationError;
    const auto choose = hooks.chooseInstallation ? hooks.chooseInstallation : [] {
        return chooseInstallationFolder(nullptr, QDir::homePath());
    };
    QString dir = findInstallation(installationCandidates()).dir;
    QString problem = noInstallationMessage();
    bool chosen = false;
    for (;;) {
        if (!dir.isEmpty()) {
            try {
                OpenedInstallation opened = openInstallation(dir);
                if (chosen)
                    rememberInstallation(opened.dir);
                return opened;
            } catch (const InstallationError &error) {
                problem = QString::fromUtf8(error.what());
            }
        }
        showError(problem);
        dir = choose();
        if (dir.isEmpty())
            return std::nullopt;
        chosen = true;
    }
}

int runWindows(QApplication &app, const QString &installation, const StartupHooks &hooks)
{
    std::optional<OpenedInstallation> opened = openStartInstallation(installation, hooks);
    if (!opened)
        return 0;
    const BrandingTexts branding = brandingTexts(opened->brandingItems);
    const QImage picture = opened->picture;
    makeInstallationCurrent(*opened);
    auto splash = std::make_unique<SplashWindow>(nullptr, picture);
    showSplash(*splash);
    registerViewerComponent();
    std::unique_ptr<MainWindow> window;
    try {
        window = std::make_unique<MainWindow>();
    } catch (const DatabaseError &error) {
        throw StartupError(QStringLiteral("%1\n%2\n%3")
                               .arg(QString::fromUtf8(error.what()),
                                    catalogueFileIn(currentInstallation()), error.detail())
                               .toStdString());
    }
    window->setBranding(branding);
    splash.reset();
    showMaximised(*window);
    QTimer::singleShot(0, window.get(), [] {
        qCInfo(startupLog, "main window shown on %s", qUtf8Printable(currentInstallation()));
    });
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

int runReader(QApplication &app, const StartupHooks &hooks, const QString &installation)
{
    const auto showError = hooks.showError ? hooks.showError : showApplicationError;
    applyApplicationLook(app);
    translateQtTexts(app);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pelk/look/pelk.svg")));
    // Launchers and task bars match the window to share/applications/pelk.desktop.
    QGuiApplication::setDesktopFileName(QStringLiteral("pelk"));
    try {
        return runWindows(app, installation, hooks);
    } catch (const std::exception &error) {
        showError(QString::fromUtf8(error.what()));
    } catch (...) {
        showError(QString());
    }
    return 0;
}
