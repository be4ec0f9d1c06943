// Read access to a compiled help file (.chm) through libmspack: its files by
// path, and the few facts of its #SYSTEM record the help window needs. The
// help file comes with the installation and may be damaged or crafted:
// every length is checked against the file and a bound before anything is
// allocated for it, and no exception but ChmError leaves this class.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>

struct mschmd_file;

// A file that is missing, unreadable or not a help file.
class ChmError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class ChmArchive
{
public:
    // Opens the file; throws ChmError when it cannot be read as a help file.
    static std::unique_ptr<ChmArchive> open(const QString &fileName);
    ~ChmArchive();
    ChmArchive(const ChmArchive &) = delete;
    ChmArchive &operator=(const ChmArchive &) = delete;

    // The bytes of one file of the archive ("/index.htm" or "index.htm";
    // names compare case-insensitively); nothing when it is absent, larger
    // than maxEntryBytes, or cannot be read in full.
    std::optional<QByteArray> fileBytes(const QString &path) const;

    // From the #SYSTEM record; empty when the compiler left them out.
    QString title() const { return m_title; }
    QString contentsFile() const { return m_contentsFile; }
    QString defaultTopic() const { return m_defaultTopic; }

    // The largest file of the archive that is read: help pages and their
    // pictures are far smaller.
    static constexpr qint64 maxEntryBytes = 32 << 20;

    struct Reader; // libmspack's decompressor over the file

private:
    explicit ChmArchive(std::unique_ptr<Reader> reader);
    const mschmd_file *entry(const QString &path) const;
    void readSystemRecord();

    std::unique_ptr<Reader> m_reader;
    QHash<QByteArray, const mschmd_file *> m_entries; // by lower-case path
    QString m_title;
    QString m_contentsFile;
    QString m_defaultTopic;
};

// Text of a help file whose encoding is not declared: UTF-8 when the bytes
// are valid UTF-8, else GBK, the code page of Chinese help files.
QString decodeHelpText(const QByteArray &bytes);
