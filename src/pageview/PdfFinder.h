// Finds a text in every page of a document on a worker (platform/
// Background.h) that opens the document on its own. The page texts it reads
// are kept (in the worker, and handed to the GUI thread one by one), so a
// second find reads no page again. Like the render queue it never waits for
// its worker.
#pragma once

#include "platform/Background.h"
#include "platform/DocumentSource.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>

class ClauseIndex;

class PdfFinder : public QObject
{
    Q_OBJECT
public:
    explicit PdfFinder(SharedDocumentSource document, QObject *parent = nullptr);
    ~PdfFinder() override;

    // Starts a find of `text` under the number `id`, stopping the one that runs.
    void find(const QString &text, quint64 id);
    void cancel();
    // Reads every page's text now, so that later finds answer at once. A
    // find started meanwhile takes over.
    void readAhead();
    // Reads every page's text like readAhead, then makes the document's
    // clause index from those texts (clauseIndexReady). A find that runs
    // reads them for it.
    void buildClauseIndex();
    // The page texts read so far (page index from 0); later ones come by
    // pageTextRead.
    QHash<int, QString> pageTextsRead() const;

    struct Shared; // with the workers, which may outlive the finder

signals:
    void progress(quint64 id, int pagesDone, int pageCount);
    void pageTextRead(int pageIndex, const QString &text);
    // The page (from 0) of every hit in reading order.
    void finished(quint64 id, const QString &text, const QList<int> &hitPages);
    // The clause index, and how long making it from the read texts took.
    void clauseIndexReady(const ClauseIndex &index, qint64 buildMs);

private:
    void giveUpStuckPage();

    std::shared_ptr<Shared> m_shared;
    background::Mailbox m_mailbox{this};
};
