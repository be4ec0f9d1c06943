#include "forms/WindowBase.h"
#include "ui_WindowBase.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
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
    const bool firstDelivery = focus ? widget == focus : widget->isWindow();
    if (!firstDelivery)
        return false;
    bool handled = false;
    onShortcut(static_cast<QKeyEvent *>(event), handled);
    return handled;
}

WindowBase::WindowBase(QWidget *owner)
    : QWidget(owner, owner ? Qt::Window : Qt::WindowFlags()),
      shortcutFilter(new ShortcutFilter(this)), baseUi(std::make_unique<Ui::WindowBase>())
{
    baseUi->setupUi(this);
}

WindowBase::~WindowBase()
{
    if (endModal)
        endModal();
}

int WindowBase::ShowModal()
{
    ModalResult = 0;
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    endModal = [&loop] { loop.quit(); };
    QPointer<WindowBase> self(this);
    show();
    loop.exec(QEventLoop::DialogExec);
    if (!self)
        return 0;
    endModal = nullptr;
    setWindowModality(Qt::NonModal);
    return ModalResult;
}

void WindowBase::closeEvent(QCloseEvent *event)
{
    FormClose();
    QWidget::closeEvent(event);
}

void WindowBase::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (endModal && !event->spontaneous())
        endModal();
}
