// The base of the reader's windows that share its look (the main window, the
// search dialog). The look itself is application-wide (AppLook); the base
// brings the application's key events and a modal display.
#pragma once

#include <QObject>
#include <QWidget>
#include <functional>
#include <memory>

class QKeyEvent;

namespace Ui
{
class WindowBase;
}

// Sees every key press of the application once, whichever window or control
// has the focus, before that control gets it.
class ShortcutFilter : public QObject
{
public:
    explicit ShortcutFilter(QObject *owner);
    ~ShortcutFilter() override;

    // handled := true keeps the key from the focused control.
    std::function<void(QKeyEvent *key, bool &handled)> onShortcut;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

class WindowBase : public QWidget
{
    Q_OBJECT
public:
    explicit WindowBase(QWidget *owner = nullptr);
    ~WindowBase() override;

    // Shows the window modal to the application and returns when it has been
    // closed or hidden; returns ModalResult as set by the window.
    int ShowModal();
    int ModalResult = 0;

    ShortcutFilter *shortcutFilter; // owned (child)

protected:
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    virtual void FormClose() {}

private:
    std::unique_ptr<Ui::WindowBase> baseUi;
    std::function<void()> endModal;
};
