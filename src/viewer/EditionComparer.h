// Two editions of a standard compared off the GUI thread: each edition's
// pages are read and indexed by a finder of its own, then the two clause
// indexes are compared on a worker. The answer comes back as a signal; a
// comparer destroyed before then stops its work and says nothing.
#pragma once

#include "pdf/EditionCompare.h"
#include "platform/Background.h"
#include "platform/DocumentSource.h"

#include <QObject>
#include <memory>
#include <optional>

class PdfFinder;

class EditionComparer : public QObject
{
    Q_OBJECT
public:
    explicit EditionComparer(QObject *parent = nullptr);
    ~EditionComparer() override;

    // Starts over with these two documents: the older edition's and the
    // newer one's.
    void compare(SharedDocumentSource older, SharedDocumentSource newer);

signals:
    void compared(const EditionComparison &comparison);
    // Either edition has no clause to compare (unreadable, or not a
    // standard's text).
    void failed();

private:
    void indexMade(bool isOlder, const ClauseIndex &index);

    std::unique_ptr<PdfFinder> m_olderReader;
    std::unique_ptr<PdfFinder> m_newerReader;
    std::optional<ClauseIndex> m_olderIndex;
    std::optional<ClauseIndex> m_newerIndex;
    background::CancelFlag m_work;
    int m_generation = 0;
    background::Mailbox m_mailbox{this};
};
