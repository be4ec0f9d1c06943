// The main of tests that need fonts, images or the PDF writer: a headless
// QGuiApplication that lives as long as the tests run.
#include "platform/Background.h"

#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Each test process has a home of its own, so that what one remembers
    // for the user never reaches another running beside it.
    QTemporaryDir userHome;
    qputenv("HOME", userHome.path().toUtf8());
    QGuiApplication app(argc, argv);
    // What the reader remembers for the user goes to a test location, never
    // to the user's own configuration.
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // As the reader does when it quits: no work is left running, and every
    // thread of ended work is joined before the process ends.
    background::shutdown(std::chrono::seconds(20));
    return result;
}
