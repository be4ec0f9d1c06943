#include "app/Application.h"

#include <QMessageBox>
#include <exception>

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        showApplicationError(QString::fromUtf8(error.what()));
    } catch (...) {
        showApplicationError(QString());
    }
    return false;
}

void showApplicationError(const QString &message)
{
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationDisplayName(),
                          message);
}
