// Records the message boxes that code under test shows, instead of showing
// them: while a recorder lives, every MessageBox box (and any other box that goes
// through MessageBoxHost) is written down and closed at once. When no window has
// bound the message service, the recorder binds its own for its lifetime, so
// that a part can be tested without the main window.
#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <memory>

class QWidget;
class MessageBoxHost;

struct RecordedBox {
    QString caption;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QStringList buttonTexts; // as shown, left to right
};

class MsgBoxRecorder
{
public:
    MsgBoxRecorder();
    ~MsgBoxRecorder();
    MsgBoxRecorder(const MsgBoxRecorder &) = delete;
    MsgBoxRecorder &operator=(const MsgBoxRecorder &) = delete;

    const QList<RecordedBox> &boxes() const { return recorded; }
    // The texts of the recorded boxes, in order.
    QStringList texts() const;
    void clear() { recorded.clear(); }

private:
    QList<RecordedBox> recorded;
    std::unique_ptr<QWidget> ownWindow; // only when nothing was bound
};
