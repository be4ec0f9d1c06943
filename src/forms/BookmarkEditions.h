// The 书签 tab's rows for bookmarks on replaced editions: each such
// standard is compared with the edition that replaces it (off the GUI
// thread, once a session), and each of its bookmarks learns where its
// clause stands there ("新版第4.2.4条，未变", "新版第4.2.4条，已修改",
// "新版已删除").
#pragma once

#include "forms/BookmarkPanel.h"
#include "platform/DocumentSource.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

class EditionComparer;
struct EditionComparison;

class BookmarkEditions : public QObject
{
    Q_OBJECT
public:
    // A marked standard with a newer edition: that edition (its key, number
    // and name) and both documents.
    struct Editions {
        Bookmark newerStandard;
        SharedDocumentSource older;
        SharedDocumentSource newer;
    };
    // Nothing when the mark's standard has no newer edition that can be read.
    using EditionFinder = std::function<std::optional<Editions>(const Bookmark &mark)>;

    explicit BookmarkEditions(EditionFinder finder, QObject *parent = nullptr);
    ~BookmarkEditions() override;

    // The bookmarks now; standards not seen before are looked up.
    void follow(const QList<Bookmark> &marks);

signals:
    void rowsChanged(const QHash<qint64, NewerEditionRow> &rows);

private:
    struct Pair {
        Bookmark newerStandard;
        std::shared_ptr<EditionComparison> comparison; // once made
    };
    void startComparing(qint32 olderId, const Editions &editions);
    void publish();

    EditionFinder m_finder;
    QList<Bookmark> m_marks;
    QHash<qint32, Pair> m_pairs; // by the older edition's key; no pair: nothing newer
    QSet<qint32> m_looked;       // keys asked about already
};
