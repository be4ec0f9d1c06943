/*
 * Keeps the recent queries of search boxes, newest first and each once, in a user setting, and
 * offers them in a drop-down under every attached box. withQuery is the one rule for order,
 * duplicates and length: the constructor replays the stored list through it, and remember applies
 * it and writes the result back. All attached boxes share one model, while each box has its own
 * completer and arrow action, held in two hashes keyed by the box.
 */
#include "forms/QueryHistory.h"

#include "platform/UserSettings.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringListModel>
#include <QStyle>

QStringList withQuery(QStringList history, const QString &query, int limit)
{
    const QString kept = query.trimmed();
    if (kept.isEmpty())
        return history;
    history.removeAll(kept);
    history.prepend(kept);
    // A negative limit counts as zero, so the loop stops at an empty list.
    while (history.size() > std::max(limit, 0))
        history.removeLast();
    return history;
}

QueryHistory::QueryHistory(QString key, QObject *parent)
    : QObject(parent), m_key(std::move(key)), m_model(new QStringListModel(this))
{
    // The settings file may have been edited: its list is taken as queries
    // made from the oldest to the newest, and bounded again.
    const QStringList stored = userSetting(m_key).toStringList();
    QStringList kept;
    // Replaying from the stored list's end puts its first entry first again: stored {"a","b","a"}
    // replays a, b, a and gives {"a","b"}.
    for (auto query = stored.crbegin(); query != stored.crend(); ++query)
        kept = withQuery(kept, *query);
    m_model->setStringList(kept);
}

void QueryHistory::attach(QLineEdit *box)
{
    auto *completer = new QCompleter(m_model, box);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setMaxVisibleItems(10);
    completer->setWidget(box);
    connect(completer, qOverload<const QString &>(&QCompleter::activated), box,
            [box](const QString &query) {
                box->setText(query);
                box->setFocus();
            });
    QAction *open = box->addAction(box->style()->standardIcon(QStyle::SP_ArrowDown),
                                   QLineEdit::TrailingPosition);
    open->setToolTip(QStringLiteral("以前检索过的内容"));
    connect(open, &QAction::triggered, this, [this, box] { showAll(box); });
    box->installEventFilter(this);
    m_completers.insert(box, completer);
    m_arrows.insert(box, open);
    // The completer and arrow go with the box; dropping its entries keeps showArrows and showAll
    // from reaching them afterwards.
    connect(box, &QObject::destroyed, this, [this, box] {
        m_completers.remove(box);
        m_arrows.remove(box);
    });
    showArrows();
}

QStringList QueryHistory::queries() const
{
    return m_model->stringList();
}

void QueryHistory::remember(const QString &query)
{
    const QStringList history = withQuery(queries(), query);
    // A blank query, or one that is already newest, leaves the setting unwritten.
    if (history == queries())
        return;
    m_model->setStringList(history);
    setUserSetting(m_key, history);
    showArrows();
}

void QueryHistory::showArrows()
{
    for (QAction *arrow : std::as_const(m_arrows))
        arrow->setVisible(!queries().isEmpty());
}

void QueryHistory::showAll(QLineEdit *box)
{
    QCompleter *completer = m_completers.value(box);
    if (!completer || queries().isEmpty())
        return;
    // An empty prefix lists every query, not just those matching the box's text.
    completer->setCompletionPrefix(QString());
    completer->complete();
}

bool QueryHistory::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (box && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down &&
        static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier &&
        m_completers.contains(box) && !m_completers.value(box)->popup()->isVisible()) {
        showAll(box);
        return true;
    }
    return QObject::eventFilter(watched, event);
}
