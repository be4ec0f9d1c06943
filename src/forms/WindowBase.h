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
    // closed or hidden; returns modalResult() as set by the window.
    int showModal();
    int modalResult() const { return m_modalResult; }
    void setModalResult(int result) { m_modalResult = result; }

    ShortcutFilter *shortcutFilter() const { return m_shortcutFilter; }

protected:
    void hideEvent(QHideEvent *event) override;

private:
    int m_modalResult = 0;
    ShortcutFilter *m_shortcutFilter; // owned (child)
    std::unique_ptr<Ui::WindowBase> m_ui;
    std::function<void()> m_endModal;
};
