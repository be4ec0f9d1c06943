// The main of tests that make windows: a headless QApplication with the
// reader's look, alive as long as the tests run.
#include "forms/AppLook.h"
#include "platform/Background.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // What the reader keeps in the user's folders (where each standard was
    // left, the installation last opened) starts empty in every test process
    // and goes with it: ctest runs the processes side by side, and the test
    // locations of QStandardPaths lie under the home folder.
    QTemporaryDir userHome;
    qputenv("HOME", userHome.path().toUtf8());
    qputenv("XDG_DATA_HOME", (userHome.path() + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (userHome.path() + QStringLiteral("/.config")).toUtf8());
    QApplication app(argc, argv);
    // What the reader remembers for the user goes to a test location, never
    // to the user's own configuration.
    QStandardPaths::setTestModeEnabled(true);
    applyApplicationLook(app);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // As the reader does when it quits: no work is left running, and every
    // thread of ended work is joined before the process ends.
    background::shutdown(std::chrono::seconds(20));
    return result;
}
