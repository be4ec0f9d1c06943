/*
 * Keeps the message loop going when an event handler throws: notify passes each event on to Qt,
 * and shows any exception's message, or an empty message for a non-standard throw, in a critical
 * box.
 */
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
    // Reached only after an error was shown; false reports the event as unhandled.
    return false;
}

void showApplicationError(const QString &message)
{
    // The message may quote the installation's files: it reads literally.
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), message,
                    QMessageBox::Ok, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
