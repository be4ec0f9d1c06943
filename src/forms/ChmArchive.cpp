#include "forms/ChmArchive.h"

#include "platform/Gbk.h"

#include <QFile>
#include <QStringDecoder>
#include <QtEndian>
#include <chm_lib.h>

namespace
{

// Codes of the #SYSTEM entries that name the contents file, the default
// topic and the title.
constexpr quint16 kSystemContentsFile = 0;
constexpr quint16 kSystemDefaultTopic = 2;
constexpr quint16 kSystemTitle = 3;

// Archive paths are absolute.
QByteArray archivePath(const QString &path)
{
    QByteArray bytes = path.toUtf8();
    if (!bytes.startsWith('/'))
        bytes.prepend('/');
    return bytes;
}

// A zero-terminated text entry.
QString entryText(const QByteArray &data)
{
    const qsizetype end = data.indexOf('\0');
    return decodeHelpText(end < 0 ? data : data.left(end));
}

} // namespace

QString decodeHelpText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return decodeGbk(bytes);
}

std::unique_ptr<ChmArchive> ChmArchive::open(const QString &fileName)
{
    if (!QFile::exists(fileName))
        throw ChmError("no help file " + fileName.toStdString());
    chmFile *handle = chm_open(QFile::encodeName(fileName).constData());
    if (!handle)
        throw ChmError("not a readable help file: " + fileName.toStdString());
    std::unique_ptr<ChmArchive> archive(new ChmArchive(handle));
    archive->readSystemRecord();
    return archive;
}

ChmArchive::ChmArchive(chmFile *handle) : m_handle(handle) {}

ChmArchive::~ChmArchive()
{
    chm_close(m_handle);
}

std::optional<QByteArray> ChmArchive::fileBytes(const QString &path) const
{
    chmUnitInfo unit{};
    if (chm_resolve_object(m_handle, archivePath(path).constData(), &unit) != CHM_RESOLVE_SUCCESS)
        return std::nullopt;
    QByteArray bytes(qsizetype(unit.length), Qt::Uninitialized);
    if (unit.length == 0)
        return bytes;
    const LONGINT64 got =
        chm_retrieve_object(m_handle, &unit, reinterpret_cast<unsigned char *>(bytes.data()), 0,
                            LONGINT64(unit.length));
    if (got != LONGINT64(unit.length))
        return std::nullopt;
    return bytes;
}

// #SYSTEM: a 32-bit version, then entries of a 16-bit code, a 16-bit length
// and that many bytes, all little-endian. A missing or short record leaves
// the facts empty; the help window then falls back on its own guesses.
void ChmArchive::readSystemRecord()
{
    const std::optional<QByteArray> record = fileBytes(QStringLiteral("/#SYSTEM"));
    if (!record)
        return;
    const QByteArray &bytes = *record;
    qsizetype at = 4;
    while (at + 4 <= bytes.size()) {
        const quint16 code = qFromLittleEndian<quint16>(bytes.constData() + at);
        const quint16 length = qFromLittleEndian<quint16>(bytes.constData() + at + 2);
        at += 4;
        if (at + length > bytes.size())
            break;
        const QByteArray data = bytes.mid(at, length);
        at += length;
        if (code == kSystemContentsFile)
            m_contentsFile = entryText(data);
        else if (code == kSystemDefaultTopic)
            m_defaultTopic = entryText(data);
        else if (code == kSystemTitle)
            m_title = entryText(data);
    }
}
