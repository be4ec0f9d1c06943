#include "DataProvider/Unit_PageCodec.h"

#include "DataProvider/Unit_StoredNames.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <nettle/arcfour.h>
#include <nettle/sha1.h>
#include <new>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

const char kPageCodecVfsName[] = "pelk-pagecodec";

namespace
{

// The header string of the catalogue format and the engine's own; both are
// 15 characters and a NUL byte.
constexpr char kCatalogueHeader[16] = "MYDB Version  1";
constexpr char kEngineHeader[16] = "SQLite format 3";
constexpr int kFileHeaderSize = 100;

// The private file-control operation through which mydb_key hands the key
// to the shim. Far above the engine's own operation codes.
constexpr int kAttachKeyOperation = 0x504b4559;

struct AttachKeyArguments {
    const void *key;
    int keyLength;
};

// The page size stored at offset 16 of a plain file header (1 means
// 65536), or 0 when it is not a valid page size.
int pageSizeOfHeader(const std::uint8_t *header)
{
    const int stored = header[16] << 8 | header[17];
    const int pageSize = stored == 1 ? kMaxPageSize : stored;
    const bool powerOfTwo = (pageSize & (pageSize - 1)) == 0;
    return pageSize >= 512 && powerOfTwo ? pageSize : 0;
}

} // namespace

// ---- Key and keystream ----

std::optional<PageKey> DerivePageKey(const void *key, int keyLength)
{
    if (key == nullptr || keyLength <= 0)
        return std::nullopt;
    sha1_ctx context;
    sha1_init(&context);
    sha1_update(&context, std::size_t(keyLength), static_cast<const std::uint8_t *>(key));
    std::uint8_t digest[SHA1_DIGEST_SIZE];
    sha1_digest(&context, sizeof digest, digest);
    PageKey pageKey;
    std::copy_n(digest, pageKey.size(), pageKey.begin());
    return pageKey;
}

PageCipherStatePtr makePageCipherState(const PageKey &key)
{
    PageCipherStatePtr state(new PageCipherState);
    arcfour_ctx rc4;
    arcfour_set_key(&rc4, key.size(), key.data());
    state->keystream.fill(0);
    arcfour_crypt(&rc4, state->keystream.size(), state->keystream.data(), state->keystream.data());
    return state;
}

void FreePageCipherState(PageCipherState *state)
{
    delete state;
}

void xorWithKeystream(std::uint8_t *dst, const std::uint8_t *src, const std::uint8_t *keystream,
                      std::size_t length)
{
    // Eight bytes at a time. Measured as fast as copying the bytes, which
    // is what bounds it (a 16- or 32-byte form gains nothing).
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        std::uint64_t data, key;
        std::memcpy(&data, src + i, 8);
        std::memcpy(&key, keystream + i, 8);
        data ^= key;
        std::memcpy(dst + i, &data, 8);
    }
    for (; i < length; ++i)
        dst[i] = src[i] ^ keystream[i];
}

// ---- The shim's view of one database file ----

namespace
{

// Bytes shown in place of the stored ones: the engine's header string, the
// schema pages with mapped names, pages added past the end of the file.
struct Patch {
    std::int64_t offset;
    std::vector<std::uint8_t> bytes;
};

// What the engine is shown of the file; rebuilt when the key or the file
// changes.
struct CatalogueView {
    bool built = false;
    std::int64_t storedSize = 0;    // the file's size
    std::int64_t presentedSize = 0; // with any added pages
    std::uint8_t changeCounter[4] = {};
    int pageSize = 1024;        // the unit in which the keystream restarts
    std::vector<Patch> patches; // sorted by offset, not overlapping
};

// The codec of one main database file: decrypts what the engine reads from
// a memory map of the file and lays the patches over it.
class FileCodec
{
public:
    FileCodec(sqlite3_file *real, int fd) : m_real(real), m_fd(fd) {}
    ~FileCodec()
    {
        unmap();
        ::close(m_fd);
    }
    FileCodec(const FileCodec &) = delete;
    FileCodec &operator=(const FileCodec &) = delete;

    void attachKey(const void *key, int keyLength)
    {
        const std::optional<PageKey> pageKey = DerivePageKey(key, keyLength);
        m_cipher = pageKey ? makePageCipherState(*pageKey) : nullptr;
        m_view.built = false;
    }

    // Called whenever the engine starts reading: rebuilds the view when the
    // file has changed since it was built.
    int refresh()
    {
        struct stat status;
        if (::fstat(m_fd, &status) != 0)
            return SQLITE_IOERR_FSTAT;
        if (m_view.built && status.st_size == m_view.storedSize) {
            std::uint8_t changeCounter[4] = {};
            const int rc = readChangeCounter(changeCounter);
            if (rc != SQLITE_OK)
                return rc;
            if (std::memcmp(changeCounter, m_view.changeCounter, 4) == 0)
                return SQLITE_OK;
        }
        return rebuild(status.st_size);
    }

    int read(void *buffer, int amount, std::int64_t offset)
    {
        if (!m_view.built) {
            const int rc = refresh();
            if (rc != SQLITE_OK)
                return rc;
        }
        auto *out = static_cast<std::uint8_t *>(buffer);
        const std::int64_t end = offset + amount;
        const std::int64_t storedEnd = std::clamp(m_view.storedSize, offset, end);
        if (storedEnd > offset) {
            const int rc = readStored(out, offset, storedEnd - offset);
            if (rc != SQLITE_OK)
                return rc;
        }
        std::memset(out + (storedEnd - offset), 0, std::size_t(end - storedEnd));
        layPatches(out, offset, end);
        return end <= m_view.presentedSize ? SQLITE_OK : SQLITE_IOERR_SHORT_READ;
    }

    int fileSize(sqlite3_int64 *size)
    {
        if (!m_view.built) {
            const int rc = refresh();
            if (rc != SQLITE_OK)
                return rc;
        }
        *size = m_view.presentedSize;
        return SQLITE_OK;
    }

private:
    int rebuild(std::int64_t size)
    {
        if (size != m_mapSize)
            remap(size);
        m_view = CatalogueView();
        m_view.storedSize = size;
        m_view.presentedSize = size;

        std::uint8_t header[kFileHeaderSize] = {};
        const std::int64_t headerBytes = std::min<std::int64_t>(size, kFileHeaderSize);
        if (headerBytes > 0) {
            const int rc = readStored(header, 0, headerBytes);
            if (rc != SQLITE_OK)
                return rc;
        }
        const int rc = readChangeCounter(m_view.changeCounter);
        if (rc != SQLITE_OK)
            return rc;
        recognise(header);
        m_view.built = true;
        return SQLITE_OK;
    }

    // The file-change counter at offset 24 as stored. It changes whenever
    // the file's content does, encrypted or not.
    int readChangeCounter(std::uint8_t *counter)
    {
        if (m_view.storedSize < 28)
            return SQLITE_OK;
        if (m_map) {
            std::memcpy(counter, m_map + 24, 4);
            return SQLITE_OK;
        }
        const int rc = m_real->pMethods->xRead(m_real, counter, 4, 24);
        return rc == SQLITE_IOERR_SHORT_READ ? SQLITE_OK : rc;
    }

    // Decides what the engine is shown from the plain file header.
    void recognise(const std::uint8_t *header)
    {
        const bool catalogue = std::memcmp(header, kCatalogueHeader, 16) == 0;
        const int pageSize = pageSizeOfHeader(header);
        if (!catalogue || pageSize == 0) {
            // Without a key the file is shown as stored: a stock database
            // reads as usual. With a key it must be a catalogue; anything
            // else (a wrong key, a stock or foreign file) loses the header
            // string, and the engine refuses it as "file is not a database".
            if (m_cipher)
                m_view.patches.push_back(Patch{0, std::vector<std::uint8_t>(16, 0)});
            return;
        }
        m_view.pageSize = pageSize;
        const std::vector<std::uint8_t> engineHeader(kEngineHeader, kEngineHeader + 16);
        const std::uint32_t pageCount =
            std::uint32_t((m_view.storedSize + pageSize - 1) / pageSize);
        const std::optional<StoredNamesLayout> layout =
            mapStoredNames([this](std::uint32_t pageNumber) { return plainPage(pageNumber); },
                           pageSize, pageCount);
        if (!layout) {
            m_view.patches.push_back(Patch{0, engineHeader});
            return;
        }
        for (const PresentedPage &page : layout->pages)
            m_view.patches.push_back(
                Patch{std::int64_t(page.pageNumber - 1) * pageSize, page.bytes});
        std::copy(engineHeader.begin(), engineHeader.end(), m_view.patches.front().bytes.begin());
        m_view.presentedSize =
            std::max(m_view.storedSize, std::int64_t(layout->pageCount) * pageSize);
    }

    // One whole plain page, for the schema mapping; empty when the file
    // does not hold it.
    std::vector<std::uint8_t> plainPage(std::uint32_t pageNumber)
    {
        const std::int64_t offset = std::int64_t(pageNumber - 1) * m_view.pageSize;
        if (pageNumber == 0 || offset + m_view.pageSize > m_view.storedSize)
            return {};
        std::vector<std::uint8_t> page(std::size_t(m_view.pageSize));
        if (readStored(page.data(), offset, m_view.pageSize) != SQLITE_OK)
            return {};
        return page;
    }

    // Stored bytes [offset, offset + length), decrypted; all within the file.
    int readStored(std::uint8_t *out, std::int64_t offset, std::int64_t length)
    {
        if (m_map) {
            copyPlain(out, m_map + offset, offset, std::size_t(length));
            return SQLITE_OK;
        }
        // No map (an empty file, or mapping failed): read through the
        // default VFS and decrypt in place.
        const int rc = m_real->pMethods->xRead(m_real, out, int(length), offset);
        if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)
            return rc;
        copyPlain(out, out, offset, std::size_t(length));
        return rc;
    }

    // XORs stored bytes that start at file offset `offset` with the
    // keystream, page by page; copies them when there is no key.
    void copyPlain(std::uint8_t *out, const std::uint8_t *stored, std::int64_t offset,
                   std::size_t length)
    {
        if (!m_cipher) {
            if (out != stored)
                std::memcpy(out, stored, length);
            return;
        }
        const std::uint8_t *keystream = m_cipher->keystream.data();
        while (length > 0) {
            const std::size_t inPage = std::size_t(offset % m_view.pageSize);
            const std::size_t count = std::min(length, std::size_t(m_view.pageSize) - inPage);
            xorWithKeystream(out, stored, keystream + inPage, count);
            out += count;
            stored += count;
            offset += std::int64_t(count);
            length -= count;
        }
    }

    void layPatches(std::uint8_t *out, std::int64_t offset, std::int64_t end)
    {
        const std::vector<Patch> &patches = m_view.patches;
        // The first patch that ends after offset.
        auto patch = std::upper_bound(patches.begin(), patches.end(), offset,
                                      [](std::int64_t value, const Patch &p) {
                                          return value < p.offset + std::int64_t(p.bytes.size());
                                      });
        for (; patch != patches.end() && patch->offset < end; ++patch) {
            const std::int64_t from = std::max(offset, patch->offset);
            const std::int64_t to =
                std::min(end, patch->offset + std::int64_t(patch->bytes.size()));
            std::memcpy(out + (from - offset), patch->bytes.data() + (from - patch->offset),
                        std::size_t(to - from));
        }
    }

    void remap(std::int64_t size)
    {
        unmap();
        if (size <= 0)
            return;
        void *map = ::mmap(nullptr, std::size_t(size), PROT_READ, MAP_SHARED, m_fd, 0);
        if (map == MAP_FAILED)
            return; // reads go through the default VFS instead
        m_map = static_cast<const std::uint8_t *>(map);
        m_mapSize = size;
    }

    void unmap()
    {
        if (m_map)
            ::munmap(const_cast<std::uint8_t *>(m_map), std::size_t(m_mapSize));
        m_map = nullptr;
        m_mapSize = 0;
    }

    sqlite3_file *m_real;                // the default VFS's file: locks, and reads without a map
    int m_fd;                            // our own read-only descriptor of the file
    const std::uint8_t *m_map = nullptr; // the whole file, read-only
    std::int64_t m_mapSize = 0;
    PageCipherStatePtr m_cipher; // none: plain pages
    CatalogueView m_view;
};

// ---- The shim ----

// A file opened through the shim. For the main database it is this struct
// followed by the default VFS's file; every other file (journals, temporary
// files) is the default VFS's file itself, placed at the same address.
struct CodecFile {
    sqlite3_file base; // first, so that the engine's pointer is ours
    sqlite3_file *real;
    FileCodec *codec;
};

// Keeps the default VFS's file at an aligned offset behind ours.
static_assert(sizeof(CodecFile) % 8 == 0);

CodecFile *codecFile(sqlite3_file *file)
{
    return reinterpret_cast<CodecFile *>(file);
}

sqlite3_file *realFile(sqlite3_file *file)
{
    return codecFile(file)->real;
}

sqlite3_vfs *realVfs(sqlite3_vfs *vfs)
{
    return static_cast<sqlite3_vfs *>(vfs->pAppData);
}

// -- Methods of an opened main database file --

int codecClose(sqlite3_file *file)
{
    CodecFile *self = codecFile(file);
    delete self->codec;
    self->codec = nullptr;
    return self->real->pMethods->xClose(self->real);
}

int codecRead(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    CodecFile *self = codecFile(file);
    return self->codec->read(buffer, amount, offset);
}

int codecWrite(sqlite3_file *, const void *, int, sqlite3_int64)
{
    return SQLITE_READONLY;
}

int codecTruncate(sqlite3_file *, sqlite3_int64)
{
    return SQLITE_READONLY;
}

int codecSync(sqlite3_file *file, int flags)
{
    return realFile(file)->pMethods->xSync(realFile(file), flags);
}

int codecFileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    CodecFile *self = codecFile(file);
    return self->codec->fileSize(size);
}

int codecLock(sqlite3_file *file, int level)
{
    CodecFile *self = codecFile(file);
    const int rc = self->real->pMethods->xLock(self->real, level);
    if (rc != SQLITE_OK || level != SQLITE_LOCK_SHARED)
        return rc;
    // The engine takes a shared lock before it reads; under it the file
    // cannot change, so this is where a changed file is noticed.
    const int refreshed = self->codec->refresh();
    if (refreshed != SQLITE_OK)
        self->real->pMethods->xUnlock(self->real, SQLITE_LOCK_NONE);
    return refreshed;
}

int codecUnlock(sqlite3_file *file, int level)
{
    return realFile(file)->pMethods->xUnlock(realFile(file), level);
}

int codecCheckReservedLock(sqlite3_file *file, int *reserved)
{
    return realFile(file)->pMethods->xCheckReservedLock(realFile(file), reserved);
}

int codecFileControl(sqlite3_file *file, int operation, void *argument)
{
    CodecFile *self = codecFile(file);
    if (operation == kAttachKeyOperation) {
        const auto *key = static_cast<const AttachKeyArguments *>(argument);
        try {
            self->codec->attachKey(key->key, key->keyLength);
        } catch (const std::bad_alloc &) {
            return SQLITE_NOMEM;
        }
        return SQLITE_OK;
    }
    return self->real->pMethods->xFileControl(self->real, operation, argument);
}

int codecSectorSize(sqlite3_file *file)
{
    return realFile(file)->pMethods->xSectorSize(realFile(file));
}

int codecDeviceCharacteristics(sqlite3_file *file)
{
    return realFile(file)->pMethods->xDeviceCharacteristics(realFile(file));
}

int codecShmMap(sqlite3_file *file, int region, int size, int extend, void volatile **memory)
{
    return realFile(file)->pMethods->xShmMap(realFile(file), region, size, extend, memory);
}

int codecShmLock(sqlite3_file *file, int offset, int count, int flags)
{
    return realFile(file)->pMethods->xShmLock(realFile(file), offset, count, flags);
}

void codecShmBarrier(sqlite3_file *file)
{
    realFile(file)->pMethods->xShmBarrier(realFile(file));
}

int codecShmUnmap(sqlite3_file *file, int deleteFlag)
{
    return realFile(file)->pMethods->xShmUnmap(realFile(file), deleteFlag);
}

int codecFetch(sqlite3_file *, sqlite3_int64, int, void **page)
{
    *page = nullptr; // no page is ever mapped as stored: the engine reads it with xRead
    return SQLITE_OK;
}

int codecUnfetch(sqlite3_file *, sqlite3_int64, void *)
{
    return SQLITE_OK;
}

const sqlite3_io_methods codecIoMethods = {
    3,                          // iVersion: with the shared-memory and memory-map slots
    codecClose,                 // xClose: frees the codec, closes the real file
    codecRead,                  // xRead: decrypted bytes from the map, patches laid over
    codecWrite,                 // xWrite: refused, the shim is read-only
    codecTruncate,              // xTruncate: refused
    codecSync,                  // xSync: passed on
    codecFileSize,              // xFileSize: the stored size plus any added pages
    codecLock,                  // xLock: passed on; a shared lock refreshes the view
    codecUnlock,                // xUnlock: passed on
    codecCheckReservedLock,     // xCheckReservedLock: passed on
    codecFileControl,           // xFileControl: attaches the key; the rest passed on
    codecSectorSize,            // xSectorSize: passed on
    codecDeviceCharacteristics, // xDeviceCharacteristics: passed on
    codecShmMap,                // xShmMap: passed on (write-ahead log of a plain file)
    codecShmLock,               // xShmLock: passed on
    codecShmBarrier,            // xShmBarrier: passed on
    codecShmUnmap,              // xShmUnmap: passed on
    codecFetch,                 // xFetch: never a stored page, always xRead
    codecUnfetch,               // xUnfetch: nothing to release
};

// -- Methods of the VFS --

int codecOpen(sqlite3_vfs *vfs, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    sqlite3_vfs *real = realVfs(vfs);
    if ((flags & SQLITE_OPEN_MAIN_DB) == 0 || name == nullptr)
        return real->xOpen(real, name, file, flags, outFlags);

    CodecFile *self = codecFile(file);
    self->base.pMethods = nullptr;
    self->real = reinterpret_cast<sqlite3_file *>(self + 1);
    self->codec = nullptr;
    // The catalogue is only ever read: the engine is told the file is read-only.
    const int readOnlyFlags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                                         SQLITE_OPEN_EXCLUSIVE | SQLITE_OPEN_DELETEONCLOSE)) |
                              SQLITE_OPEN_READONLY;
    int rc = real->xOpen(real, name, self->real, readOnlyFlags, outFlags);
    if (rc != SQLITE_OK)
        return rc;
    // A descriptor of our own for the memory map, opened right after the
    // engine's so that both name the same file.
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        self->real->pMethods->xClose(self->real);
        return SQLITE_CANTOPEN;
    }
    self->codec = new (std::nothrow) FileCodec(self->real, fd);
    if (self->codec == nullptr) {
        ::close(fd);
        self->real->pMethods->xClose(self->real);
        return SQLITE_NOMEM;
    }
    self->base.pMethods = &codecIoMethods;
    return SQLITE_OK;
}

int codecDelete(sqlite3_vfs *vfs, const char *name, int syncDir)
{
    return realVfs(vfs)->xDelete(realVfs(vfs), name, syncDir);
}

int codecAccess(sqlite3_vfs *vfs, const char *name, int flags, int *result)
{
    return realVfs(vfs)->xAccess(realVfs(vfs), name, flags, result);
}

int codecFullPathname(sqlite3_vfs *vfs, const char *name, int size, char *out)
{
    return realVfs(vfs)->xFullPathname(realVfs(vfs), name, size, out);
}

void *codecDlOpen(sqlite3_vfs *vfs, const char *name)
{
    return realVfs(vfs)->xDlOpen(realVfs(vfs), name);
}

void codecDlError(sqlite3_vfs *vfs, int size, char *message)
{
    realVfs(vfs)->xDlError(realVfs(vfs), size, message);
}

void (*codecDlSym(sqlite3_vfs *vfs, void *library, const char *symbol))(void)
{
    return realVfs(vfs)->xDlSym(realVfs(vfs), library, symbol);
}

void codecDlClose(sqlite3_vfs *vfs, void *library)
{
    realVfs(vfs)->xDlClose(realVfs(vfs), library);
}

int codecRandomness(sqlite3_vfs *vfs, int size, char *out)
{
    return realVfs(vfs)->xRandomness(realVfs(vfs), size, out);
}

int codecSleep(sqlite3_vfs *vfs, int microseconds)
{
    return realVfs(vfs)->xSleep(realVfs(vfs), microseconds);
}

int codecCurrentTime(sqlite3_vfs *vfs, double *now)
{
    return realVfs(vfs)->xCurrentTime(realVfs(vfs), now);
}

int codecGetLastError(sqlite3_vfs *vfs, int size, char *message)
{
    return realVfs(vfs)->xGetLastError(realVfs(vfs), size, message);
}

int codecCurrentTimeInt64(sqlite3_vfs *vfs, sqlite3_int64 *now)
{
    return realVfs(vfs)->xCurrentTimeInt64(realVfs(vfs), now);
}

int codecSetSystemCall(sqlite3_vfs *vfs, const char *name, sqlite3_syscall_ptr call)
{
    return realVfs(vfs)->xSetSystemCall(realVfs(vfs), name, call);
}

sqlite3_syscall_ptr codecGetSystemCall(sqlite3_vfs *vfs, const char *name)
{
    return realVfs(vfs)->xGetSystemCall(realVfs(vfs), name);
}

const char *codecNextSystemCall(sqlite3_vfs *vfs, const char *name)
{
    return realVfs(vfs)->xNextSystemCall(realVfs(vfs), name);
}

sqlite3_vfs *makePageCodecVfs()
{
    sqlite3_vfs *real = sqlite3_vfs_find(nullptr);
    static sqlite3_vfs vfs = {
        3,                     // iVersion: with the version 2 and 3 slots below
        0,                     // szOsFile: set below, ours plus the default VFS's file
        real->mxPathname,      // mxPathname: the default VFS's
        nullptr,               // pNext: the engine's list
        kPageCodecVfsName,     // zName
        real,                  // pAppData: the default VFS, which does the work
        codecOpen,             // xOpen: wraps the main database file only
        codecDelete,           // xDelete: passed on
        codecAccess,           // xAccess: passed on
        codecFullPathname,     // xFullPathname: passed on
        codecDlOpen,           // xDlOpen: passed on
        codecDlError,          // xDlError: passed on
        codecDlSym,            // xDlSym: passed on
        codecDlClose,          // xDlClose: passed on
        codecRandomness,       // xRandomness: passed on
        codecSleep,            // xSleep: passed on
        codecCurrentTime,      // xCurrentTime: passed on
        codecGetLastError,     // xGetLastError: passed on
        codecCurrentTimeInt64, // xCurrentTimeInt64: passed on (version 2)
        codecSetSystemCall,    // xSetSystemCall: passed on (version 3)
        codecGetSystemCall,    // xGetSystemCall: passed on
        codecNextSystemCall,   // xNextSystemCall: passed on
    };
    vfs.szOsFile = int(sizeof(CodecFile)) + real->szOsFile;
    return &vfs;
}

} // namespace

void registerPageCodecVfs()
{
    // Registered once; the default VFS stays the default.
    static const int registered = sqlite3_vfs_register(makePageCodecVfs(), 0);
    (void)registered;
}

int mydb_key(sqlite3 *db, const void *key, int keyLength)
{
    if (db == nullptr || keyLength < 0)
        return SQLITE_MISUSE;
    AttachKeyArguments arguments{key, keyLength};
    const int rc = sqlite3_file_control(db, "main", kAttachKeyOperation, &arguments);
    if (rc == SQLITE_NOTFOUND) {
        // Not opened through the shim: only "no key" can be honoured.
        return key == nullptr || keyLength == 0 ? SQLITE_OK : SQLITE_ERROR;
    }
    return rc;
}

// ---- Whole-file conversions ----

namespace
{

enum class Direction { Encrypt, Decrypt };

[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

// Checks the plain header of the input and returns its page size.
int checkedPageSize(const std::uint8_t *plainHeader, const QString &file, Direction direction)
{
    const char *expected = direction == Direction::Encrypt ? kEngineHeader : kCatalogueHeader;
    if (std::memcmp(plainHeader, expected, 16) != 0) {
        fail(direction == Direction::Encrypt
                 ? QStringLiteral("%1 is not an SQLite database file").arg(file)
                 : QStringLiteral("%1 is not an encrypted catalogue, or the password is wrong")
                       .arg(file));
    }
    const int pageSize = pageSizeOfHeader(plainHeader);
    if (pageSize == 0)
        fail(QStringLiteral("%1 has an invalid page size").arg(file));
    // A write-ahead-log database keeps part of its content in another file.
    if (plainHeader[18] != 1 || plainHeader[19] != 1)
        fail(QStringLiteral("%1 is not in rollback-journal mode (set journal_mode=DELETE first)")
                 .arg(file));
    return pageSize;
}

void convertCatalogueFile(const QString &inFile, const QString &outFile, const QByteArray &password,
                          Direction direction)
{
    const std::optional<PageKey> key = DerivePageKey(password.constData(), int(password.size()));
    if (!key)
        fail(QStringLiteral("the catalogue password is empty"));
    const PageCipherStatePtr cipher = makePageCipherState(*key);
    const std::uint8_t *keystream = cipher->keystream.data();

    QFile input(inFile);
    if (!input.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1: %2").arg(inFile, input.errorString()));
    QByteArray header = input.read(kFileHeaderSize);
    if (header.size() < kFileHeaderSize)
        fail(direction == Direction::Encrypt
                 ? QStringLiteral("%1 is not an SQLite database file").arg(inFile)
                 : QStringLiteral("%1 is not an encrypted catalogue").arg(inFile));
    auto *headerBytes = reinterpret_cast<std::uint8_t *>(header.data());
    if (direction == Direction::Decrypt)
        xorWithKeystream(headerBytes, headerBytes, keystream, std::size_t(header.size()));
    const int pageSize = checkedPageSize(headerBytes, inFile, direction);
    const char *outHeader = direction == Direction::Encrypt ? kCatalogueHeader : kEngineHeader;

    QSaveFile output(outFile);
    if (!input.seek(0) || !output.open(QIODevice::WriteOnly))
        fail(QStringLiteral("cannot write %1: %2").arg(outFile, output.errorString()));
    // Whole pages at a time; 1 MiB is a multiple of every page size.
    const qint64 blockSize = qint64(1) << 20;
    for (qint64 offset = 0;; offset += blockSize) {
        QByteArray block = input.read(blockSize);
        if (input.error() != QFileDevice::NoError)
            fail(QStringLiteral("cannot read %1: %2").arg(inFile, input.errorString()));
        if (block.isEmpty())
            break;
        auto *bytes = reinterpret_cast<std::uint8_t *>(block.data());
        if (offset == 0 && direction == Direction::Encrypt)
            std::memcpy(bytes, outHeader, 16);
        for (qint64 page = 0; page < block.size(); page += pageSize) {
            const std::size_t length = std::size_t(std::min<qint64>(pageSize, block.size() - page));
            xorWithKeystream(bytes + page, bytes + page, keystream, length);
        }
        if (offset == 0 && direction == Direction::Decrypt)
            std::memcpy(bytes, outHeader, 16);
        if (output.write(block) != block.size())
            fail(QStringLiteral("cannot write %1: %2").arg(outFile, output.errorString()));
    }
    if (!output.commit())
        fail(QStringLiteral("cannot write %1: %2").arg(outFile, output.errorString()));
}

} // namespace

void encryptCatalogueFile(const QString &plainFile, const QString &outFile,
                          const QByteArray &password)
{
    convertCatalogueFile(plainFile, outFile, password, Direction::Encrypt);
}

void decryptCatalogueFile(const QString &encryptedFile, const QString &outFile,
                          const QByteArray &password)
{
    convertCatalogueFile(encryptedFile, outFile, password, Direction::Decrypt);
}
