/*
 * Installs a MessageBoxHost presenter that copies each box it receives into the recorded list,
 * with the button labels sorted by x position. When MessageBox has no host, it binds one on a
 * window it owns. The destructor clears the presenter and unbinds only a host it bound itself.
 */
#include "support/MessageBoxRecorder.h"

#include "forms/MessageBox.h"

#include <QAbstractButton>
#include <QWidget>
#include <algorithm>

MsgBoxRecorder::MsgBoxRecorder()
{
    MessageBoxHost::setPresenter([this](QMessageBox &box) {
        RecordedBox entry;
        entry.caption = box.windowTitle();
        entry.text = box.text();
        entry.format = box.textFormat();
        entry.icon = box.icon();
        entry.buttons = box.standardButtons();
        QList<QAbstractButton *> buttons = box.buttons();
        // Polished first, so the style has been applied before the buttons' x positions are
        // compared.
        box.ensurePolished();
        std::sort(buttons.begin(), buttons.end(),
                  [](QAbstractButton *a, QAbstractButton *b) { return a->x() < b->x(); });
        for (QAbstractButton *button : buttons)
            entry.buttonTexts.append(button->text());
        recorded.append(entry);
    });
    if (!MessageBox::instance().host()) {
        ownWindow = std::make_unique<QWidget>();
        MessageBox::instance().setHost(new MessageBoxHost(ownWindow.get()));
    }
}

MsgBoxRecorder::~MsgBoxRecorder()
{
    MessageBoxHost::setPresenter({});
    if (ownWindow)
        MessageBox::instance().setHost(nullptr);
}

QStringList MsgBoxRecorder::texts() const
{
    QStringList result;
    for (const RecordedBox &box : recorded)
        result.append(box.text);
    return result;
}
