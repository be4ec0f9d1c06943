#include "app/Startup.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>
#include <QTextBrowser>
#include <QUrl>

namespace
{

// Stands in for the main window until the window itself is built.
int runPlaceholderWindow(const StartupState &state)
{
    QMainWindow window;
    window.setWindowTitle(state.branding.title);
    auto *startPage = new QTextBrowser(&window);
    startPage->setSource(QUrl::fromLocalFile(executableDir() + QStringLiteral("/splash/index.html")));
    window.setCentralWidget(startPage);
    window.statusBar()->addWidget(new QLabel(state.branding.appVersion, &window));
    window.statusBar()->addWidget(new QLabel(state.branding.dataVersion, &window));
    window.statusBar()->addPermanentWidget(new QLabel(state.branding.linkText, &window));
    // Without a window manager (a bare X server) maximising does nothing.
    window.setGeometry(window.screen()->availableGeometry());
    window.showMaximized();
    return QApplication::exec();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    try {
        const StartupState state = prepareStartup(executableDir());
        registerViewerComponent();
        return runPlaceholderWindow(state);
    } catch (const std::exception &error) {
        QMessageBox::critical(nullptr, QStringLiteral("PELK"), QString::fromUtf8(error.what()));
        return 1;
    }
}
