// The rule of an edit box for the characters it takes, kept whichever way
// text comes in: typed, from an input method, or pasted (Ctrl+V,
// Shift+Insert, the box's edit menu, the middle button's selection). The
// editing keys (Ctrl+A, Ctrl+Z, Ctrl+C, Ctrl+X ...) and the keys that type
// nothing printable (Enter, Backspace, Tab ...) keep working as in any box.
#pragma once

#include <QClipboard>
#include <QObject>
#include <functional>

class QKeyEvent;
class QLineEdit;

class TextBoxRule : public QObject
{
public:
    using Accepts = std::function<bool(QChar)>;

    // Watches box (and is its child) from now on; box takes no drops.
    TextBoxRule(QLineEdit *box, Accepts accepts);

    // What the rule lets in of text, in its order.
    QString filtered(const QString &text) const;
    // Inserts what the rule lets in of the clipboard's text at the cursor.
    void paste(QClipboard::Mode mode = QClipboard::Clipboard);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool filterKey(QKeyEvent &key);
    void showEditMenu(const QPoint &at);

    QLineEdit *m_box;
    Accepts m_accepts;
};
