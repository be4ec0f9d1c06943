// The program's single message-box service: every information and error box
// of the program's own code goes through it, captioned "PELK".
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

// The component of a window that draws its message boxes (the main window's
// messageBoxHost): boxes are parented to the window that is modal at that
// moment, else to the owner.
class MessageBoxHost : public QObject
{
public:
    explicit MessageBoxHost(QWidget *owner);

    // A modal box; returns when it has been closed.
    void MessageDlg(const QString &text, const QString &caption, QMessageBox::Icon icon,
                    QMessageBox::StandardButtons buttons);

    // How a finished box is shown; the default runs it modally. Tests put a
    // presenter here that records the box instead (tests/support/MsgBoxRecorder).
    using TPresenter = std::function<void(QMessageBox &box)>;
    static void SetPresenter(TPresenter presenter);

private:
    QWidget *ownerWindow;
};

class MessageBox
{
public:
    static MessageBox &Instance();

    void setHost(MessageBoxHost *box);
    MessageBoxHost *host() const { return m_host; }

    // Information icon, one Yes button.
    void ShowInfo(const QString &text);
    // Error icon, OK and Cancel.
    void ShowError(const QString &text);

private:
    MessageBox() = default;
    void show(const QString &text, QMessageBox::Icon icon, QMessageBox::StandardButtons buttons);

    // Not owned; becomes null when its window goes.
    QPointer<MessageBoxHost> m_host;
};

extern const QString MsgBoxCaption;
