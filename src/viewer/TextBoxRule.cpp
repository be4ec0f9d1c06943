#include "viewer/TextBoxRule.h"

#include <QAction>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

TextBoxRule::TextBoxRule(QLineEdit *box, Accepts accepts)
    : QObject(box), m_box(box), m_accepts(std::move(accepts))
{
    box->setAcceptDrops(false);
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(box, &QWidget::customContextMenuRequested, this, &TextBoxRule::showEditMenu);
    box->installEventFilter(this);
}

QString TextBoxRule::filtered(const QString &text) const
{
    QString kept;
    for (const QChar character : text)
        if (m_accepts(character))
            kept += character;
    return kept;
}

void TextBoxRule::paste(QClipboard::Mode mode)
{
    if (m_box->isReadOnly())
        return;
    const QString text = filtered(QGuiApplication::clipboard()->text(mode));
    if (!text.isEmpty())
        m_box->insert(text);
}

bool TextBoxRule::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_box)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        return filterKey(*static_cast<QKeyEvent *>(event));
    case QEvent::InputMethod: {
        auto *input = static_cast<QInputMethodEvent *>(event);
        if (!input->commitString().isEmpty())
            input->setCommitString(filtered(input->commitString()), input->replacementStart(),
                                   input->replacementLength());
        return false;
    }
    case QEvent::MouseButtonRelease:
        // The box's own paste of the selection would bypass the rule.
        if (static_cast<QMouseEvent *>(event)->button() != Qt::MiddleButton)
            return false;
        if (QGuiApplication::clipboard()->supportsSelection())
            paste(QClipboard::Selection);
        return true;
    default:
        return false;
    }
}

// True when the key is dealt with here (pasted, or a character the rule
// keeps out).
bool TextBoxRule::filterKey(QKeyEvent &key)
{
    if (key.matches(QKeySequence::Paste)) {
        paste();
        return true;
    }
    // Ctrl or Alt with a key is an editing key or a command, not typing.
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString typed = key.text();
    for (const QChar character : typed)
        if (character.isPrint() && !m_accepts(character))
            return true;
    return false;
}

// The box's usual edit menu, its paste going through the rule.
void TextBoxRule::showEditMenu(const QPoint &at)
{
    QMenu *menu = m_box->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (QAction *pasteItem = menu->findChild<QAction *>(QStringLiteral("edit-paste"))) {
        disconnect(pasteItem, &QAction::triggered, nullptr, nullptr);
        connect(pasteItem, &QAction::triggered, this, [this] { paste(); });
    }
    menu->popup(m_box->mapToGlobal(at));
}
