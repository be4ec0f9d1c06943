// Runs one catalogue search beside the window, so that the window keeps
// repainting while the catalogue is read.
//
// The search runs on a worker thread with a connection of its own to the
// same catalogue file (opened when the search starts), and the results come
// back as plain values by a signal on the runner's thread. Use:
//
//     auto *runner = new CatalogueSearchRunner(dialog);   // ends with the dialog
//     connect(runner, &CatalogueSearchRunner::fullTextFinished, dialog,
//             [=](const FullTextResults &results) {
//                 showFullTextResults(pageLeft, resultTab, search, results);
//                 dialog->accept();
//             });
//     connect(runner, &CatalogueSearchRunner::failed, dialog,
//             [](const QString &message) { /* show it; the dialog stays open */ });
//     runner->start(search);   // returns at once
//
// Exactly one of finished/failed follows each start, unless the search is
// abandoned first: by cancel(), by another start(), or by destroying the
// runner. An abandoned search never signals; its work is cancelled, which
// interrupts its statement, and it ends soon on its own and frees its
// connection. Nothing waits for it but background::shutdown() when the
// program quits.
#pragma once

#include "catalogue/SearchConditions.h"
#include "catalogue/SearchResults.h"
#include "platform/Background.h"

#include <QObject>
#include <optional>
#include <variant>

class Database;

class CatalogueSearchRunner : public QObject
{
    Q_OBJECT
public:
    // Searches the catalogue the tree tabs read (treeCatalogue()).
    explicit CatalogueSearchRunner(QObject *parent = nullptr);
    // Searches the catalogue file that `catalogue` is open on; the
    // connection must stay open while searches start.
    explicit CatalogueSearchRunner(const Database &catalogue, QObject *parent = nullptr);
    ~CatalogueSearchRunner() override;

    void start(const FullTextSearch &search);
    void start(const CatalogueSearch &search);
    // Abandons the running search, if any: no signal comes for it.
    void cancel();
    // A search started and not yet signalled or abandoned.
    bool isRunning() const;

signals:
    void fullTextFinished(const FullTextResults &results);
    void catalogueFinished(const CatalogueResults &results);
    // The catalogue's message, e.g. "Error executing SQL: ...".
    void failed(const QString &message);

private:
    using Outcome = std::variant<FullTextResults, CatalogueResults, QString>;
    template <typename Search> void startSearch(const Search &search);
    void finish(quint64 search, const Outcome &outcome);

    const Database *m_catalogue;
    // The running search: its number, which its outcome carries back, and
    // its flag.
    quint64 m_search = 0;
    std::optional<background::CancelFlag> m_running;
    // Last, so that it closes first when the runner goes.
    background::Mailbox m_mailbox{this};
};
