/*
 * Shows the application's message boxes. TMsgBox is one instance for the whole process and needs a
 * TSkinMessage from SetSkinMessage before ShowInfo or ShowError. Both go through show, which fails
 * an assertion without one and otherwise passes text, caption, icon and buttons to MessageDlg.
 * MessageDlg builds a QMessageBox and runs it, or hands it to the replaceable presenter when one
 * is set.
 */
#include "forms/Unit_MsgBox.h"

#include "DataProvider/Assertion.h"

#include <QApplication>

const QString MsgBoxCaption = QStringLiteral("PELK");

namespace
{

TSkinMessage::TPresenter &presenter()
{
    static TSkinMessage::TPresenter instance;
    return instance;
}

} // namespace

TSkinMessage::TSkinMessage(QWidget *owner) : QObject(owner), ownerWindow(owner) {}

void TSkinMessage::SetPresenter(TPresenter newPresenter)
{
    presenter() = std::move(newPresenter);
}

void TSkinMessage::MessageDlg(const QString &text, const QString &caption, QMessageBox::Icon icon,
                              QMessageBox::StandardButtons buttons)
{
    // The box takes any modal window open at the moment as its parent, so it sits over that
    // dialog; it falls back to the owner only when none is open.
    QWidget *parent = QApplication::activeModalWidget();
    if (!parent)
        parent = ownerWindow;
    QMessageBox box(icon, caption, text, buttons, parent);
    // An empty presenter runs the box's own modal loop. A set one receives the box, and the box
    // lives only until this function returns.
    if (presenter())
        presenter()(box);
    else
        box.exec();
}

TMsgBox &TMsgBox::Instance()
{
    static TMsgBox instance;
    return instance;
}

void TMsgBox::SetSkinMessage(TSkinMessage *box)
{
    skinMessageBox = box;
}

void TMsgBox::ShowInfo(const QString &text)
{
    show(text, QMessageBox::Information, QMessageBox::Yes);
}

void TMsgBox::ShowError(const QString &text)
{
    show(text, QMessageBox::Critical, QMessageBox::Ok | QMessageBox::Cancel);
}

void TMsgBox::show(const QString &text, QMessageBox::Icon icon,
                   QMessageBox::StandardButtons buttons)
{
    // A box before the main window has bound its dialog is a programming error.
    if (skinMessageBox.isNull())
        failAssertion("skinMessageBox != NULL", "forms/Unit_MsgBox", __LINE__);
    skinMessageBox->MessageDlg(text, MsgBoxCaption, icon, buttons);
}
