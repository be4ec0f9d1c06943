// The previous queries of search boxes, kept in the user's settings and
// offered in a drop-down under each box: most recent first, each once, at
// most kQueryHistoryLength of them.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QAction;
class QCompleter;
class QLineEdit;
class QStringListModel;

constexpr int kQueryHistoryLength = 20;

// `history` with `query` put first (blanks at its ends dropped, an equal one
// taken out, the oldest beyond `limit` forgotten); unchanged for a blank query.
QStringList withQuery(QStringList history, const QString &query, int limit = kQueryHistoryLength);

class QueryHistory : public QObject
{
public:
    // The queries kept under `key` in the user's settings.
    QueryHistory(QString key, QObject *parent);

    // Gives `box` the drop-down: the arrow at its right end (shown once
    // there is a query to offer) or the Down key opens it, and choosing a
    // query puts it in the box.
    void attach(QLineEdit *box);
    // What the drop-downs offer, most recent first.
    QStringList queries() const;
    // Keeps `query` as the most recent one.
    void remember(const QString &query);
    // Opens box's drop-down with every query.
    void showAll(QLineEdit *box);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showArrows(); // only while there is something to offer

    QString m_key;
    QStringListModel *m_model;
    QHash<QLineEdit *, QCompleter *> m_completers;
    QHash<QLineEdit *, QAction *> m_arrows;
};
