// Read access to a compiled help file (.chm) through chmlib: its files by
// path, and the few facts of its #SYSTEM record the help window needs.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>

struct chmFile;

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
    // names compare case-insensitively); nothing when it is absent or cannot
    // be read in full.
    std::optional<QByteArray> fileBytes(const QString &path) const;

    // From the #SYSTEM record; empty when the compiler left them out.
    QString title() const { return m_title; }
    QString contentsFile() const { return m_contentsFile; }
    QString defaultTopic() const { return m_defaultTopic; }

private:
    explicit ChmArchive(chmFile *handle);
    void readSystemRecord();

    chmFile *m_handle;
    QString m_title;
    QString m_contentsFile;
    QString m_defaultTopic;
};

// Text of a help file whose encoding is not declared: UTF-8 when the bytes
// are valid UTF-8, else GBK, the code page of Chinese help files.
QString decodeHelpText(const QByteArray &bytes);
