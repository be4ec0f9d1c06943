#include "viewer/ClauseBox.h"

#include "pageview/PageView.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

namespace
{

// The item's number stands this far below the view's top edge.
constexpr double kMarginPoints = 6;

} // namespace

ClauseBox::ClauseBox(PageView *view, QWidget *parent)
    : QWidget(parent), m_view(view), m_edit(new QLineEdit(this)), m_message(new QLabel(this))
{
    setObjectName(QStringLiteral("clauseBox"));
    m_edit->setObjectName(QStringLiteral("clauseEdit"));
    m_edit->setPlaceholderText(QStringLiteral("转到条文"));
    m_edit->setAccessibleName(QStringLiteral("转到条文"));
    m_edit->setToolTip(QStringLiteral("转到条文（Ctrl+L）：输入条文号后按回车；"
                                      "Shift+回车转到条文说明"));
    m_edit->setClearButtonEnabled(true);
    m_edit->setMaximumWidth(160);
    m_edit->installEventFilter(this);
    m_message->setObjectName(QStringLiteral("clauseMessage"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setStyleSheet(QStringLiteral("color: #b00000;"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_edit);
    layout->addWidget(m_message, 1);
    connect(m_edit, &QLineEdit::textEdited, this, [this] { say(QString()); });
    // What the box says of the item it showed ("本条没有条文说明") goes once
    // the view moves away from it.
    for (QScrollBar *bar : {m_view->verticalScrollBar(), m_view->horizontalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            if (m_noteOfItem && !m_showingItem)
                say(QString());
        });
}

void ClauseBox::setIndex(const ClauseIndex &index)
{
    m_index = index;
    if (const auto pending = std::exchange(m_pending, std::nullopt))
        goToFromBox(pending->first, pending->second);
}

void ClauseBox::focusBox()
{
    m_edit->setFocus(Qt::ShortcutFocusReason);
    m_edit->selectAll();
}

QString ClauseBox::message() const
{
    return m_message->text();
}

void ClauseBox::say(const QString &text)
{
    m_noteOfItem = false;
    m_message->setText(text);
}

bool ClauseBox::goTo(const QString &typed, bool commentary)
{
    const QString number = typed.trimmed();
    if (number.isEmpty())
        return false;
    if (!m_index) {
        m_pending = {number, commentary};
        say(QStringLiteral("正在读取条文……"));
        return false;
    }
    const std::optional<ClauseNumber> wanted = parseClauseNumber(number);
    std::optional<ClauseItem> item;
    if (wanted && commentary)
        item = m_index->find(*wanted, true);
    if (wanted && !item)
        item = m_index->find(*wanted, false);
    if (!item) {
        say(QStringLiteral("未找到条文 ") + number);
        return false;
    }
    QString note = commentary && !item->commentary ? QStringLiteral("本条没有条文说明") : QString();
    if (m_index->isMandatory(*item))
        note = citationName(item->id) + QStringLiteral("为强制性条文") +
               (note.isEmpty() ? QString() : QStringLiteral("；") + note);
    showItem(*item);
    say(note);
    m_noteOfItem = !note.isEmpty();
    return true;
}

// The keys go on to the pages once the item is shown, so that PageDown or
// an arrow reads on at once; after a miss the box keeps them for a retry.
void ClauseBox::goToFromBox(const QString &typed, bool commentary)
{
    if (goTo(typed, commentary) && m_edit->hasFocus())
        m_view->setFocus(Qt::OtherFocusReason);
}

void ClauseBox::showItem(const ClauseItem &item)
{
    emit jumpStarting();
    m_showingItem = true;
    m_view->showPagePoint(item.page, item.top - kMarginPoints);
    m_showingItem = false;
    m_view->selectText(item.page, {item.offset, item.length});
    m_reached = item;
    emit itemShown(item.page + 1);
}

bool ClauseBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            goToFromBox(m_edit->text(), key->modifiers() & Qt::ShiftModifier);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString citedItems(const ClauseItem &first, const ClauseItem &last)
{
    QString cited = citationName(first.id);
    if (!(last == first))
        cited += QStringLiteral("～") + citationName(last.id);
    // The commentary explains a clause; it has no force of its own, so a
    // quote of it never passes for the clause.
    if (first.commentary)
        cited += QStringLiteral("条文说明");
    return cited;
}

QString clauseWithCitation(const ClauseIndex &index, const ClauseItem &first,
                           const ClauseItem &last, const QString &name, const QString &number,
                           const QString &standing)
{
    // A clause quoted alone says it is mandatory, as drawing reviews cite it.
    const bool mandatory = first == last && index.isMandatory(first);
    return index.spanText(first, last) + QLatin1Char('\n') +
           QStringLiteral("《%1》%2 %3").arg(name, number.trimmed(), citedItems(first, last)) +
           (mandatory ? QStringLiteral("（强制性条文）") : QString()) + standing;
}
