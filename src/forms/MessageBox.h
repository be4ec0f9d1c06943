// The program's single message-box service: every information and error box
// of the program's own code goes through it, captioned "PELK".
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

// The component of a window that draws its message boxes (the main window's
// host): boxes are parented to the window that is modal at that moment,
// else to the owner.
class MessageBoxHost : public QObject
{
public:
    explicit MessageBoxHost(QWidget *owner);

    // A modal box; returns when it has been closed.
    void showMessage(const QString &text, const QString &caption, QMessageBox::Icon icon,
                     QMessageBox::StandardButtons buttons);

    // How a finished box is shown; the default runs it modally. Tests put a
    // presenter here that records the box instead (tests/support/MsgBoxRecorder).
    using Presenter = std::function<void(QMessageBox &box)>;
    static void setPresenter(Presenter presenter);

private:
    QWidget *m_owner;
};

class MessageBox
{
public:
    static MessageBox &instance();

    void setHost(MessageBoxHost *box);
    MessageBoxHost *host() const { return m_host; }

    // Information icon, one Yes button.
    void showInfo(const QString &text);
    // Error icon, OK and Cancel.
    void showError(const QString &text);

private:
    MessageBox() = default;
    void show(const QString &text, QMessageBox::Icon icon, QMessageBox::StandardButtons buttons);

    // Not owned; becomes null when its window goes.
    QPointer<MessageBoxHost> m_host;
};
