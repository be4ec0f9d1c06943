#include "app/Startup.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QStatusBar>

namespace
{

// Stands in for the main window until the window itself is built.
int runPlaceholderWindow(const StartupState &state)
{
    QMainWindow window;
    window.setWindowTitle(state.branding.title);
    auto *label = new QLabel(QStringLiteral("PELK"), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.statusBar()->addWidget(new QLabel(state.branding.appVersion, &window));
    window.statusBar()->addWidget(new QLabel(state.branding.dataVersion, &window));
    window.statusBar()->addPermanentWidget(new QLabel(state.branding.linkText, &window));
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
