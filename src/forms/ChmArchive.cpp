#include "forms/ChmArchive.h"

#include "platform/Gbk.h"

#include <QFile>
#include <QStringDecoder>
#include <QtEndian>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mspack.h>
#include <new>

namespace
{

// libmspack leaves the files it reads and writes to the caller's system:
// the help file is read with stdio, and a file of the archive is written
// into a byte array that refuses more than the entry's length. libmspack
// holds them as its opaque mspack_file.
struct HelpFile {
    std::FILE *input = nullptr;
    QByteArray *output = nullptr;
    qint64 outputLimit = 0;
    bool secondGuidRepeatsFirst = false;
};

// The header's two GUIDs differ only in their first byte. Free Pascal's
// chmcmd, which compiles our help, writes the first one twice; libmspack
// insists on the second, so the reader shows it the header as Microsoft's
// compiler writes it.
constexpr long kSecondGuidAt = 0x28;
const char kFirstGuid[16] = {'\x10', '\xfd', '\x01', '\x7c', '\xaa', '\x7b', '\xd0', '\x11',
                             '\x9e', '\x0c', '\x00', '\xa0', '\xc9', '\x22', '\xe6', '\xec'};
constexpr char kSecondGuidFirstByte = '\x11';

bool secondGuidRepeatsFirst(std::FILE *input)
{
    char header[kSecondGuidAt + 16];
    const bool read = std::fread(header, 1, sizeof header, input) == sizeof header;
    std::rewind(input);
    return read && std::memcmp(header + 0x18, kFirstGuid, 16) == 0 &&
           std::memcmp(header + kSecondGuidAt, kFirstGuid, 16) == 0;
}

HelpFile *helpFile(mspack_file *file)
{
    return reinterpret_cast<HelpFile *>(file);
}

mspack_file *opaque(HelpFile *file)
{
    return reinterpret_cast<mspack_file *>(file);
}

// Codes of the #SYSTEM entries that name the contents file, the default
// topic and the title.
constexpr quint16 kSystemContentsFile = 0;
constexpr quint16 kSystemDefaultTopic = 2;
constexpr quint16 kSystemTitle = 3;

// The system of one archive: where the file being extracted goes.
struct HelpSystem {
    mspack_system base;
    QByteArray *output = nullptr;
    qint64 outputLimit = 0;
};

mspack_file *openFile(mspack_system *self, const char *filename, int mode)
{
    auto *system = reinterpret_cast<HelpSystem *>(self);
    if (mode == MSPACK_SYS_OPEN_READ) {
        std::FILE *input = std::fopen(filename, "rb");
        if (!input)
            return nullptr;
        auto *file = new (std::nothrow) HelpFile{input, nullptr, 0, secondGuidRepeatsFirst(input)};
        if (!file)
            std::fclose(input);
        return opaque(file);
    }
    if (mode == MSPACK_SYS_OPEN_WRITE && system->output)
        return opaque(new (std::nothrow)
                          HelpFile{nullptr, system->output, system->outputLimit, false});
    return nullptr;
}

void closeFile(mspack_file *opened)
{
    HelpFile *file = helpFile(opened);
    if (file && file->input)
        std::fclose(file->input);
    delete file;
}

int readFile(mspack_file *opened, void *buffer, int bytes)
{
    HelpFile *file = helpFile(opened);
    if (!file->input || bytes < 0)
        return -1;
    const off_t at = ftello(file->input);
    const size_t got = std::fread(buffer, 1, size_t(bytes), file->input);
    if (std::ferror(file->input))
        return -1;
    if (file->secondGuidRepeatsFirst && at <= kSecondGuidAt && kSecondGuidAt < at + off_t(got))
        static_cast<char *>(buffer)[kSecondGuidAt - at] = kSecondGuidFirstByte;
    return int(got);
}

int writeFile(mspack_file *opened, void *buffer, int bytes)
{
    HelpFile *file = helpFile(opened);
    if (!file->output || bytes < 0 || file->output->size() + bytes > file->outputLimit)
        return -1;
    try {
        file->output->append(static_cast<const char *>(buffer), bytes);
    } catch (const std::bad_alloc &) {
        return -1;
    }
    return bytes;
}

int seekFile(mspack_file *opened, off_t offset, int mode)
{
    HelpFile *file = helpFile(opened);
    if (!file->input)
        return -1;
    const int whence = mode == MSPACK_SYS_SEEK_START ? SEEK_SET
                       : mode == MSPACK_SYS_SEEK_CUR ? SEEK_CUR
                                                     : SEEK_END;
    return fseeko(file->input, offset, whence) == 0 ? 0 : -1;
}

off_t tellFile(mspack_file *opened)
{
    HelpFile *file = helpFile(opened);
    return file->input ? ftello(file->input) : off_t(-1);
}

void ignoreMessage(mspack_file *, const char *, ...) {}

void *allocate(mspack_system *, size_t bytes)
{
    return std::malloc(bytes);
}

void release(void *block)
{
    std::free(block);
}

void copy(void *src, void *dest, size_t bytes)
{
    std::memcpy(dest, src, bytes);
}

// Archive paths are absolute; the archive's names compare case-insensitively.
QByteArray entryKey(const QString &path)
{
    QByteArray bytes = path.toLower().toUtf8();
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

struct ChmArchive::Reader {
    HelpSystem system{{openFile, closeFile, readFile, writeFile, seekFile, tellFile, ignoreMessage,
                       allocate, release, copy, nullptr}};
    QByteArray path; // libmspack keeps the pointer, not the name
    mschm_decompressor *decompressor = nullptr;
    mschmd_header *header = nullptr;

    ~Reader()
    {
        if (header)
            decompressor->close(decompressor, header);
        if (decompressor)
            mspack_destroy_chm_decompressor(decompressor);
    }
};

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
    try {
        auto reader = std::make_unique<Reader>();
        reader->decompressor = mspack_create_chm_decompressor(&reader->system.base);
        reader->path = QFile::encodeName(fileName);
        if (reader->decompressor)
            reader->header =
                reader->decompressor->open(reader->decompressor, reader->path.constData());
        if (!reader->header)
            throw ChmError("not a readable help file: " + fileName.toStdString());
        std::unique_ptr<ChmArchive> archive(new ChmArchive(std::move(reader)));
        archive->readSystemRecord();
        return archive;
    } catch (const std::bad_alloc &) {
        throw ChmError("not enough memory for the help file " + fileName.toStdString());
    }
}

ChmArchive::ChmArchive(std::unique_ptr<Reader> reader) : m_reader(std::move(reader))
{
    for (const mschmd_file *file = m_reader->header->files; file; file = file->next)
        if (file->filename)
            m_entries.insert(entryKey(QString::fromUtf8(file->filename)), file);
}

ChmArchive::~ChmArchive() = default;

// The entry, when its length is one this reader takes: an uncompressed
// entry lies wholly inside the file, a compressed one is within the bound.
const mschmd_file *ChmArchive::entry(const QString &path) const
{
    const mschmd_file *file = m_entries.value(entryKey(path));
    if (!file || !file->section || file->offset < 0 || file->length < 0 ||
        file->length > maxEntryBytes)
        return nullptr;
    if (file->section->id == 0) {
        const mschmd_header *header = m_reader->header;
        const off_t start = header->sec0.offset;
        if (start < 0 || start > header->length || file->offset > header->length - start ||
            file->length > header->length - start - file->offset)
            return nullptr;
    }
    return file;
}

std::optional<QByteArray> ChmArchive::fileBytes(const QString &path) const
{
    const mschmd_file *file = entry(path);
    if (!file)
        return std::nullopt;
    try {
        QByteArray bytes;
        bytes.reserve(qsizetype(file->length));
        if (file->length == 0)
            return bytes;
        HelpSystem &system = m_reader->system;
        system.output = &bytes;
        system.outputLimit = file->length;
        mschm_decompressor *decompressor = m_reader->decompressor;
        const int error = decompressor->extract(decompressor, const_cast<mschmd_file *>(file), "");
        system.output = nullptr;
        if (error != MSPACK_ERR_OK || bytes.size() != file->length)
            return std::nullopt;
        return bytes;
    } catch (const std::bad_alloc &) {
        m_reader->system.output = nullptr;
        return std::nullopt;
    }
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
