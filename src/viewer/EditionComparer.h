// Two editions of a standard compared off the GUI thread: each edition's
// pages are read and indexed by a finder of its own, then the two clause
// indexes are compared on a worker, which also makes the rows of the
// comparison tab when they are asked for. The answer comes back as a
// signal; a comparer destroyed before then stops its work and says nothing.
#pragma once

#include "pdf/EditionCompare.h"
#include "platform/Background.h"
#include "platform/DocumentSource.h"
#include "viewer/CompareReport.h"

#include <QObject>
#include <memory>
#include <optional>

class PdfFinder;

class EditionComparer : public QObject
{
    Q_OBJECT
public:
    // What an answer holds besides the comparison: the rows with both
    // texts and their differences, or none.
    enum Detail { ComparisonOnly, WithRows };

    explicit EditionComparer(QObject *parent = nullptr);
    ~EditionComparer() override;

    // Starts over with these two documents: the older edition's and the
    // newer one's.
    void compare(SharedDocumentSource older, SharedDocumentSource newer,
                 Detail detail = ComparisonOnly);

signals:
    // rows is empty unless they were asked for.
    void compared(const EditionComparison &comparison, const QList<ComparedRow> &rows);
    // An edition has no clause to compare (unreadable, or not a standard's
    // text): which one, or both.
    void failed(bool olderHasNone, bool newerHasNone);

private:
    void indexMade(bool isOlder, const ClauseIndex &index);

    std::unique_ptr<PdfFinder> m_olderReader;
    std::unique_ptr<PdfFinder> m_newerReader;
    std::optional<ClauseIndex> m_olderIndex;
    std::optional<ClauseIndex> m_newerIndex;
    Detail m_detail = ComparisonOnly;
    background::CancelFlag m_work;
    int m_generation = 0;
    background::Mailbox m_mailbox{this};
};
