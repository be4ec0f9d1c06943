#include "storage/CatalogueFileView.h"

#include "platform/FaultInjection.h"
#include "storage/StoredNames.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The header's write and read versions (bytes 18 and 19) say 2 for a
// write-ahead-log database. The catalogue format has no log, and the shim
// serves no log or shared-memory file, so such a file is shown in the
// rollback-journal format (1): the engine then never looks for a log.
std::uint8_t rollbackJournalVersion(std::uint8_t version)
{
    return version == 2 ? 1 : version;
}

} // namespace

CatalogueFileView::CatalogueFileView(int fd) : m_fd(fd) {}

CatalogueFileView::~CatalogueFileView()
{
    ::close(m_fd);
}

void CatalogueFileView::attachKey(const void *key, int keyLength)
{
    const std::optional<PageKey> pageKey = derivePageKey(key, keyLength);
    m_cipher = pageKey ? makePageCipherState(*pageKey) : nullptr;
    m_built = false;
    m_patches.clear();
}

int CatalogueFileView::read(void *buffer, int amount, std::int64_t offset)
{
    faultPoint(FaultPoint::CodecRead);
    if (const int rc = ensureBuilt(); rc != SQLITE_OK)
        return rc;
    if (m_changed)
        return SQLITE_IOERR_READ;
    auto *out = static_cast<std::uint8_t *>(buffer);
    const std::int64_t end = offset + amount;
    const std::int64_t storedEnd = std::clamp(m_storedSize, offset, end);
    if (storedEnd > offset) {
        if (const int rc = readStored(out, offset, storedEnd - offset); rc != SQLITE_OK)
            return rc;
    }
    std::memset(out + (storedEnd - offset), 0, std::size_t(end - storedEnd));
    layPatches(out, offset, end);
    return end <= m_presentedSize ? SQLITE_OK : SQLITE_IOERR_SHORT_READ;
}

int CatalogueFileView::fileSize(std::int64_t *size)
{
    if (const int rc = ensureBuilt(); rc != SQLITE_OK)
        return rc;
    *size = m_presentedSize;
    return SQLITE_OK;
}

int CatalogueFileView::checkUnchanged()
{
    if (!m_built || m_changed)
        return m_changed ? SQLITE_IOERR : SQLITE_OK;
    struct stat status;
    if (::fstat(m_fd, &status) != 0)
        return SQLITE_IOERR_FSTAT;
    std::uint8_t changeCounter[4] = {};
    m_changed = status.st_size != m_storedSize || readChangeCounter(changeCounter) != SQLITE_OK ||
                std::memcmp(changeCounter, m_changeCounter, 4) != 0;
    return m_changed ? SQLITE_IOERR : SQLITE_OK;
}

int CatalogueFileView::ensureBuilt()
{
    if (m_built)
        return SQLITE_OK;
    faultPoint(FaultPoint::CodecView);
    return build();
}

int CatalogueFileView::build()
{
    struct stat status;
    if (::fstat(m_fd, &status) != 0)
        return SQLITE_IOERR_FSTAT;
    m_patches.clear();
    m_block.clear();
    m_changed = false;
    m_storedSize = status.st_size;
    m_presentedSize = status.st_size;
    m_pageSize = 1024;

    std::vector<std::uint8_t> header(kFileHeaderSize, 0);
    const std::int64_t headerBytes = std::min<std::int64_t>(m_storedSize, kFileHeaderSize);
    if (headerBytes > 0) {
        if (const int rc = readStored(header.data(), 0, headerBytes); rc != SQLITE_OK)
            return rc;
    }
    if (const int rc = readChangeCounter(m_changeCounter); rc != SQLITE_OK)
        return rc;
    recognise(std::move(header));
    m_built = true;
    return SQLITE_OK;
}

// The file-change counter at offset 24 as stored. It changes whenever the
// file's content does, encrypted or not.
int CatalogueFileView::readChangeCounter(std::uint8_t *counter)
{
    if (m_storedSize < 28)
        return SQLITE_OK;
    if (::pread(m_fd, counter, 4, 24) != 4) {
        m_changed = true;
        return SQLITE_IOERR_READ;
    }
    return SQLITE_OK;
}

// Decides what the engine is shown from the plain file header.
void CatalogueFileView::recognise(std::vector<std::uint8_t> header)
{
    header[18] = rollbackJournalVersion(header[18]);
    header[19] = rollbackJournalVersion(header[19]);
    const bool catalogue = std::memcmp(header.data(), kCatalogueHeader, 16) == 0;
    const int pageSize = pageSizeOfHeader(header.data());
    if (!catalogue || pageSize == 0) {
        // Without a key the file is shown as stored: a stock database reads
        // as usual. With a key it must be a catalogue; anything else (a
        // wrong key, a stock or foreign file) loses the header string, and
        // the engine refuses it as "file is not a database".
        if (m_cipher)
            m_patches.push_back(Patch{0, std::vector<std::uint8_t>(16, 0)});
        else if (m_storedSize >= 20)
            m_patches.push_back(Patch{18, {header[18], header[19]}});
        return;
    }
    m_pageSize = pageSize;
    std::copy_n(kEngineHeader, 16, header.begin());
    const std::vector<std::uint8_t> presentedHeader(header.begin(), header.begin() + 20);
    const std::uint32_t pageCount = std::uint32_t((m_storedSize + pageSize - 1) / pageSize);
    std::optional<StoredNamesLayout> layout =
        mapStoredNames([this](std::uint32_t pageNumber) { return plainPage(pageNumber); },
                       std::uint32_t(pageSize), pageCount);
    if (!layout) {
        m_patches.push_back(Patch{0, presentedHeader});
        return;
    }
    for (PresentedPage &page : layout->pages)
        m_patches.push_back(
            Patch{std::int64_t(page.pageNumber - 1) * pageSize, std::move(page.bytes)});
    // The layout's first page is page 1, which holds the header.
    std::copy(presentedHeader.begin(), presentedHeader.end(), m_patches.front().bytes.begin());
    m_presentedSize = std::max(m_storedSize, std::int64_t(layout->pageCount) * pageSize);
}

// One whole plain page, for the schema mapping; empty when the file does
// not hold it.
std::vector<std::uint8_t> CatalogueFileView::plainPage(std::uint32_t pageNumber)
{
    if (pageNumber == 0)
        return {};
    const std::int64_t offset = std::int64_t(pageNumber - 1) * m_pageSize;
    if (offset + m_pageSize > m_storedSize)
        return {};
    std::vector<std::uint8_t> page(static_cast<std::size_t>(m_pageSize));
    if (readStored(page.data(), offset, m_pageSize) != SQLITE_OK)
        return {};
    return page;
}

// Stored bytes [offset, offset + length), decrypted. A file that ends
// before them has been shortened since the view was built.
int CatalogueFileView::readStored(std::uint8_t *out, std::int64_t offset, std::int64_t length)
{
    const std::int64_t blockStart = offset - offset % kReadBlockSize;
    if (offset + length <= blockStart + kReadBlockSize) {
        // Scans read page after page: one read of the whole block serves
        // the pages that follow.
        if (const int rc = loadBlock(blockStart); rc != SQLITE_OK)
            return rc;
        if (offset + length > m_blockOffset + std::int64_t(m_block.size())) {
            m_changed = true;
            return SQLITE_IOERR_READ;
        }
        std::memcpy(out, m_block.data() + (offset - m_blockOffset), std::size_t(length));
    } else if (const int rc = readFully(out, offset, length); rc != SQLITE_OK) {
        return rc;
    }
    decrypt(out, offset, std::size_t(length));
    return SQLITE_OK;
}

// The stored block at blockStart, up to the end of the file.
int CatalogueFileView::loadBlock(std::int64_t blockStart)
{
    if (m_blockOffset == blockStart && !m_block.empty())
        return SQLITE_OK;
    const std::int64_t length = std::min<std::int64_t>(kReadBlockSize, m_storedSize - blockStart);
    m_block.resize(std::size_t(std::max<std::int64_t>(length, 0)));
    m_blockOffset = blockStart;
    const int rc = readFully(m_block.data(), blockStart, std::int64_t(m_block.size()));
    if (rc != SQLITE_OK)
        m_block.clear();
    return rc;
}

int CatalogueFileView::readFully(std::uint8_t *out, std::int64_t offset, std::int64_t length)
{
    std::int64_t done = 0;
    while (done < length) {
        const ssize_t got = ::pread(m_fd, out + done, std::size_t(length - done), offset + done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            m_changed = got == 0;
            return SQLITE_IOERR_READ;
        }
        done += got;
    }
    return SQLITE_OK;
}

// XORs bytes that start at file offset `offset` with the keystream, page by
// page; nothing without a key.
void CatalogueFileView::decrypt(std::uint8_t *bytes, std::int64_t offset, std::size_t length) const
{
    if (!m_cipher)
        return;
    const std::uint8_t *keystream = m_cipher->keystream.data();
    while (length > 0) {
        const std::size_t inPage = std::size_t(offset % m_pageSize);
        const std::size_t count = std::min(length, std::size_t(m_pageSize) - inPage);
        xorWithKeystream(bytes, bytes, keystream + inPage, count);
        bytes += count;
        offset += std::int64_t(count);
        length -= count;
    }
}

void CatalogueFileView::layPatches(std::uint8_t *out, std::int64_t offset, std::int64_t end) const
{
    // The first patch that ends after offset.
    auto patch = std::upper_bound(m_patches.begin(), m_patches.end(), offset,
                                  [](std::int64_t value, const Patch &p) {
                                      return value < p.offset + std::int64_t(p.bytes.size());
                                  });
    for (; patch != m_patches.end() && patch->offset < end; ++patch) {
        const std::int64_t from = std::max(offset, patch->offset);
        const std::int64_t to = std::min(end, patch->offset + std::int64_t(patch->bytes.size()));
        std::memcpy(out + (from - offset), patch->bytes.data() + (from - patch->offset),
                    std::size_t(to - from));
    }
}
