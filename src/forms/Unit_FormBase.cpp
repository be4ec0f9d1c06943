/*
 * Gives forms an application-wide key hook and a blocking ShowModal. TApplicationEvents filters
 * every key press once and passes it to OnShortCut. ShowModal runs a local loop that ends when the
 * form is hidden by the program or destroyed.
 */
#include "forms/Unit_FormBase.h"
#include "ui_Unit_FormBase.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>

TApplicationEvents::TApplicationEvents(QObject *owner) : QObject(owner)
{
    qApp->installEventFilter(this);
}

TApplicationEvents::~TApplicationEvents()
{
    qApp->removeEventFilter(this);
}

bool TApplicationEvents::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !OnShortCut || !watched->isWidgetType())
        return false;
    // A key press that the focused control leaves travels up to its parents;
    // only its first delivery counts.
    auto *widget = static_cast<QWidget *>(watched);
    QWidget *focus = QApplication::focusWidget();
    // With a focused widget only that widget counts; with none, only a top-level window counts.
    const bool firstDelivery = focus ? widget == focus : widget->isWindow();
    if (!firstDelivery)
        return false;
    bool handled = false;
    OnShortCut(static_cast<QKeyEvent *>(event), handled);
    return handled;
}

TFormBase::TFormBase(QWidget *owner)
    : QWidget(owner, owner ? Qt::Window : Qt::WindowFlags()),
      ApplicationEvents2(new TApplicationEvents(this)), baseUi(std::make_unique<Ui::TFormBase>())
{
    baseUi->setupUi(this);
}

TFormBase::~TFormBase()
{
    if (endModal)
        endModal();
}

int TFormBase::ShowModal()
{
    ModalResult = 0;
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    // The lambda refers to the local loop, so it is cleared before ShowModal returns.
    endModal = [&loop] { loop.quit(); };
    QPointer<TFormBase> self(this);
    show();
    loop.exec(QEventLoop::DialogExec);
    // A form deleted during the loop returns 0 without touching its members.
    if (!self)
        return 0;
    endModal = nullptr;
    setWindowModality(Qt::NonModal);
    return ModalResult;
}

void TFormBase::closeEvent(QCloseEvent *event)
{
    FormClose();
    QWidget::closeEvent(event);
}

void TFormBase::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Hides made by the window system, such as minimising, leave the loop running.
    if (endModal && !event->spontaneous())
        endModal();
}
