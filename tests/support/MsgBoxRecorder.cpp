/*
 * Installs a TSkinMessage presenter that copies each box it receives into the recorded list, with
 * the button labels sorted by x position. When TMsgBox has no TSkinMessage, it gives it one on a
 * window it owns. The destructor clears the presenter and unbinds only a TSkinMessage it bound
 * itself.
 */
#include "support/MsgBoxRecorder.h"

#include "forms/Unit_MsgBox.h"

#include <QAbstractButton>
#include <QWidget>
#include <algorithm>

MsgBoxRecorder::MsgBoxRecorder()
{
    TSkinMessage::SetPresenter([this](QMessageBox &box) {
        RecordedBox entry;
        entry.caption = box.windowTitle();
        entry.text = box.text();
        entry.icon = box.icon();
        entry.buttons = box.standardButtons();
        QList<QAbstractButton *> buttons = box.buttons();
        box.ensurePolished();
        std::sort(buttons.begin(), buttons.end(),
                  [](QAbstractButton *a, QAbstractButton *b) { return a->x() < b->x(); });
        for (QAbstractButton *button : buttons)
            entry.buttonTexts.append(button->text());
        recorded.append(entry);
    });
    if (!TMsgBox::Instance().SkinMessage()) {
        ownWindow = std::make_unique<QWidget>();
        TMsgBox::Instance().SetSkinMessage(new TSkinMessage(ownWindow.get()));
    }
}

MsgBoxRecorder::~MsgBoxRecorder()
{
    TSkinMessage::SetPresenter({});
    // A TSkinMessage bound by a real window stays bound.
    if (ownWindow)
        TMsgBox::Instance().SetSkinMessage(nullptr);
}

QStringList MsgBoxRecorder::texts() const
{
    QStringList result;
    for (const RecordedBox &box : recorded)
        result.append(box.text);
    return result;
}
