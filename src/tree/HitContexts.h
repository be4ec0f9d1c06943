// The words around the first hit on each page of a full-text result tree:
// read from the catalogue's page text on a worker with a connection of its
// own, then given to the "第N页" nodes as tool tip and accessible
// description (the search dialog's bars do not wait for them).
#pragma once

#include "platform/Background.h"

#include <QList>
#include <QObject>

class Database;
class QTreeWidgetItem;

class HitContexts : public QObject
{
    Q_OBJECT
public:
    explicit HitContexts(QObject *parent);
    ~HitContexts() override;

    // Starts reading the contexts of these page-hit nodes (their records
    // name standard, page and words). The nodes must live until forget()
    // or until their contexts arrive.
    // Read on a sibling connection of `catalogue`.
    void load(const Database &catalogue, const QList<QTreeWidgetItem *> &pageHits);
    // The nodes are going: contexts still being read are dropped.
    void forget();

private:
    quint64 m_generation = 0;
    QList<background::CancelFlag> m_running;
    background::Mailbox m_mailbox{this};
};

// The page-hit nodes among `nodes` and their descendants.
QList<QTreeWidgetItem *> pageHitNodes(const QList<QTreeWidgetItem *> &nodes);
