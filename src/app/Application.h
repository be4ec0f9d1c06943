// The application object of the reader: an error that escapes an event
// handler while the message loop runs is shown, and the loop goes on.
#pragma once

#include <QApplication>

class Application : public QApplication
{
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// The application's standard error display: a box with the message, captioned
// with the application's title.
void showApplicationError(const QString &message);
