// The standards of the catalogue whose text cites one edition, found beside
// the window: the full-text scan of the catalogue's page texts goes through
// the pages' table a part at a time, the parts shared out among the cores,
// each on a connection of its own; the pages a part finds are read for
// citations that mean the edition (pdf/StandardCitations), and what each
// part finds comes back at once, with the share of the table scanned.
#pragma once

#include "catalogue/CitedStandards.h"
#include "platform/Background.h"

#include <QHash>
#include <QObject>
#include <optional>

class Database;

class CitingScan : public QObject
{
    Q_OBJECT
public:
    explicit CitingScan(QObject *parent = nullptr);
    ~CitingScan() override;

    // Scans the catalogue `catalogue` is open on (its connections opened
    // here); `numbers` gives each standard's number by its ID, to leave
    // each standard's citations of itself out. A scan running is abandoned.
    void start(const Database &catalogue, const CitingTarget &target,
               const QHash<qint32, QString> &numbers);
    void cancel();
    bool isRunning() const { return m_running.has_value(); }

    // How many parts the table is scanned in.
    static constexpr int kParts = 16;

signals:
    // A standard cites the edition on that page (from 1); a later report
    // of the same standard names an earlier page.
    void found(qint32 bookID, int page);
    void progress(int partsDone, int parts);
    void finished();
    void failed(const QString &message);

private:
    void arrived(quint64 scan, const QHash<qint32, int> &firstPages, int parts);

    quint64 m_scan = 0;
    int m_partsDone = 0;
    std::optional<background::CancelFlag> m_running;
    background::Mailbox m_mailbox{this};
};
