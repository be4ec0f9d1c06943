/*
 * Gives windows an application-wide key hook and a blocking modal display. ShortcutFilter watches
 * events of all objects through the application object and passes each key press once to
 * onShortcut; WindowBase owns one as a child. showModal runs a local event loop that ends through
 * m_endModal, which hideEvent calls when code hides the window and the destructor calls when the
 * window is deleted.
 */
#include "forms/WindowBase.h"
#include "ui_WindowBase.h"

#include <QApplication>
#include <QEventLoop>
#include <QHideEvent>
#include <QKeyEvent>
#include <QPointer>

ShortcutFilter::ShortcutFilter(QObject *owner) : QObject(owner)
{
    qApp->installEventFilter(this);
}

ShortcutFilter::~ShortcutFilter()
{
    qApp->removeEventFilter(this);
}

bool ShortcutFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !onShortcut || !watched->isWidgetType())
        return false;
    // A key press that the focused control leaves travels up to its parents;
    // only its first delivery counts.
    auto *widget = static_cast<QWidget *>(watched);
    QWidget *focus = QApplication::focusWidget();
    // With no focused widget, the window itself takes the first delivery.
    const bool firstDelivery = focus ? widget == focus : widget->isWindow();
    if (!firstDelivery)
        return false;
    bool handled = false;
    onShortcut(static_cast<QKeyEvent *>(event), handled);
    return handled;
}

WindowBase::WindowBase(QWidget *owner)
    : QWidget(owner, owner ? Qt::Window : Qt::WindowFlags()),
      m_shortcutFilter(new ShortcutFilter(this)), m_ui(std::make_unique<Ui::WindowBase>())
{
    m_ui->setupUi(this);
}

WindowBase::~WindowBase()
{
    if (m_endModal)
        m_endModal();
}

int WindowBase::showModal()
{
    m_modalResult = 0;
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    m_endModal = [&loop] { loop.quit(); };
    QPointer<WindowBase> self(this);
    show();
    loop.exec(QEventLoop::DialogExec);
    // The window may be deleted while the loop runs; the destructor has already quit the loop, and
    // no member may be touched after that.
    if (!self)
        return 0;
    m_endModal = nullptr;
    setWindowModality(Qt::NonModal);
    return m_modalResult;
}

void WindowBase::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_endModal && !event->spontaneous())
        m_endModal();
}
