/*
 * Loads and saves one installation's reading places and recent list as a JSON file. The
 * constructor reads the file once into m_places and m_recent, and remember changes only memory.
 * Nothing reaches the disk until save writes both back whole. Entries that fail a check while
 * reading are skipped one by one, and an oversized or unparsable file leaves both empty.
 */
#include "platform/ReadingHistory.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>
#include <limits>

namespace
{

// A history file is small; anything larger is not one.
constexpr qint64 kLargestFile = 1 << 20;
constexpr int kLargestPlaces = 10000;
// What a JSON value that is no whole number reads as.
constexpr int kNoId = std::numeric_limits<int>::min();

} // namespace

QString ReadingHistory::fileFor(const QString &installDir)
{
    const QString canonical = QFileInfo(installDir).absoluteFilePath();
    // The folder's absolute path, links not followed, is hashed with SHA-256 and the first 24 hex
    // digits name the file, so a folder reached through a link gets a history of its own.
    const QByteArray key =
        QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return folder + QStringLiteral("/reading/") + QString::fromLatin1(key) +
           QStringLiteral(".json");
}

ReadingHistory::ReadingHistory(QString file) : m_file(std::move(file))
{
    read();
}

namespace
{

// A zoom factor from the file; one no view would take reads as none, and the
// place keeps its page and mode.
double readScale(const QJsonValue &value)
{
    constexpr double kLargest = 100;
    const double scale = value.toDouble(0);
    return std::isfinite(scale) && scale > 0 && scale <= kLargest ? scale : 0;
}

} // namespace

void ReadingHistory::read()
{
    // A device or a pipe tells no size, or a false one: only a regular
    // file is read, and never past the limit.
    if (!QFileInfo(m_file).isFile())
        return;
    QFile file(m_file);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // One byte more than the limit is asked for, so a file over 1 MiB shows as too long and is
    // ignored whole.
    const QByteArray bytes = file.read(kLargestFile + 1);
    if (bytes.size() > kLargestFile)
        return;
    // Text that is no JSON object gives an empty object here, so the history stays empty.
    const QJsonObject root = QJsonDocument::fromJson(bytes).object();
    const QJsonObject places = root.value(QStringLiteral("places")).toObject();
    for (auto it = places.begin(); it != places.end() && m_places.size() < kLargestPlaces; ++it) {
        bool isId = false;
        const qint32 id = it.key().toInt(&isId);
        const QJsonObject place = it.value().toObject();
        const int page = place.value(QStringLiteral("page")).toInt(0);
        // A missing zoom reads as -1 and a page below 1 is refused, so such a place is skipped; a
        // bad scale only drops to 0.
        const int zoom = place.value(QStringLiteral("zoom")).toInt(-1);
        if (isId && page >= 1 && zoom >= 0)
            m_places.insert(id, {page, zoom, readScale(place.value(QStringLiteral("scale")))});
    }
    for (const QJsonValue &value : root.value(QStringLiteral("recent")).toArray()) {
        const qint32 id = value.toInt(kNoId);
        // Duplicates keep their first position and ids past kRecentCount are dropped; an id needs
        // no entry in places.
        if (id != kNoId && !m_recent.contains(id) && m_recent.size() < kRecentCount)
            m_recent.append(id);
    }
}

std::optional<ReadingPlace> ReadingHistory::placeOf(qint32 bookId) const
{
    const auto found = m_places.constFind(bookId);
    if (found == m_places.constEnd())
        return std::nullopt;
    return *found;
}

void ReadingHistory::remember(qint32 bookId, const ReadingPlace &place)
{
    m_places.insert(bookId, place);
    m_recent.removeAll(bookId);
    // Example: recent [3, 5, 7] and remember(5) gives [5, 3, 7]; a new id on a full list pushes
    // out the oldest.
    m_recent.prepend(bookId);
    while (m_recent.size() > kRecentCount)
        m_recent.removeLast();
}

bool ReadingHistory::save() const
{
    QJsonObject places;
    // A scale of 0 is left out of the object, and readScale reads a missing scale back as 0.
    for (auto it = m_places.constBegin(); it != m_places.constEnd(); ++it)
        places.insert(
            QString::number(it.key()),
            it->scale > 0
                ? QJsonObject{{"page", it->page}, {"zoom", it->zoomMode}, {"scale", it->scale}}
                : QJsonObject{{"page", it->page}, {"zoom", it->zoomMode}});
    QJsonArray recent;
    for (const qint32 id : m_recent)
        recent.append(id);
    const QByteArray bytes =
        QJsonDocument(QJsonObject{{"places", places}, {"recent", recent}}).toJson();
    if (!QDir().mkpath(QFileInfo(m_file).absolutePath()))
        return false;
    // QSaveFile writes a temporary file and replaces m_file only on commit, so a failed save
    // leaves the old history in place.
    QSaveFile file(m_file);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}
