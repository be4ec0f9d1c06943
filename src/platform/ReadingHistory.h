// Where the user left each standard (the last page shown, the zoom mode
// and a custom zoom's factor), and the standards read last. Kept per installation in the user's
// own data folder (QStandardPaths), never in the installation, which may be
// read-only or shared. A missing, damaged or unreadable file reads as an
// empty history, with no message, and is replaced on the next save.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

struct ReadingPlace {
    int page = 1;     // from 1
    int zoomMode = 0; // the page view's ZoomMode, as a number
    double scale = 0; // the zoom factor a custom zoom had (1 = actual size); 0 none

    bool operator==(const ReadingPlace &) const = default;
};

class ReadingHistory
{
public:
    // How many standards the start page lists.
    static constexpr int kRecentCount = 10;

    // The history file of the installation in installDir, in the user's data
    // folder: one file per installation, named after its path.
    static QString fileFor(const QString &installDir);

    // Reads the file now.
    explicit ReadingHistory(QString file);

    std::optional<ReadingPlace> placeOf(qint32 bookId) const;
    // Remembers where the standard was left and puts it first among the
    // recent ones.
    void remember(qint32 bookId, const ReadingPlace &place);
    // The standards read last, newest first, at most kRecentCount.
    const QList<qint32> &recent() const { return m_recent; }

    // Writes the whole file (atomically); false when it cannot be written.
    bool save() const;

private:
    void read();

    QString m_file;
    QHash<qint32, ReadingPlace> m_places;
    QList<qint32> m_recent;
};
