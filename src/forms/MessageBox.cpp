#include "forms/MessageBox.h"

#include "platform/Assertion.h"

#include <QApplication>

const QString MsgBoxCaption = QStringLiteral("PELK");

namespace
{

MessageBoxHost::TPresenter &presenter()
{
    static MessageBoxHost::TPresenter instance;
    return instance;
}

} // namespace

MessageBoxHost::MessageBoxHost(QWidget *owner) : QObject(owner), ownerWindow(owner) {}

void MessageBoxHost::SetPresenter(TPresenter newPresenter)
{
    presenter() = std::move(newPresenter);
}

void MessageBoxHost::MessageDlg(const QString &text, const QString &caption, QMessageBox::Icon icon,
                              QMessageBox::StandardButtons buttons)
{
    QWidget *parent = QApplication::activeModalWidget();
    if (!parent)
        parent = ownerWindow;
    QMessageBox box(icon, caption, text, buttons, parent);
    if (presenter())
        presenter()(box);
    else
        box.exec();
}

MessageBox &MessageBox::Instance()
{
    static MessageBox instance;
    return instance;
}

void MessageBox::setHost(MessageBoxHost *box)
{
    m_host = box;
}

void MessageBox::ShowInfo(const QString &text)
{
    show(text, QMessageBox::Information, QMessageBox::Yes);
}

void MessageBox::ShowError(const QString &text)
{
    show(text, QMessageBox::Critical, QMessageBox::Ok | QMessageBox::Cancel);
}

void MessageBox::show(const QString &text, QMessageBox::Icon icon,
                   QMessageBox::StandardButtons buttons)
{
    // A box before the main window has bound its dialog is a programming error.
    PELK_ASSERT(!m_host.isNull());
    m_host->MessageDlg(text, MsgBoxCaption, icon, buttons);
}
