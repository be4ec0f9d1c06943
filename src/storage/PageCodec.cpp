#include "storage/PageCodec.h"

#include "storage/CatalogueFileView.h"
#include "storage/PageCodecShim.h"

#include <cstring>
#include <fcntl.h>
#include <new>
#include <sqlite3.h>
#include <string_view>
#include <unistd.h>

const char kPageCodecVfsName[] = "pelk-pagecodec";

namespace
{

// The private file-control operations through which mydb_key hands the key
// to the shim and the wrapper asks whether the file changed. Far above the
// engine's own operation codes.
constexpr int kAttachKeyOperation = 0x504b4559;
constexpr int kCheckUnchangedOperation = 0x504b4355;

struct AttachKeyArguments {
    const void *key;
    int keyLength;
};

// Runs the work of one of the engine's C callbacks: no exception may
// unwind through the engine's frames. An allocation failure is the
// engine's out-of-memory code, anything else an I/O error.
template <typename Work> int guarded(Work work) noexcept
{
    try {
        return work();
    } catch (const std::bad_alloc &) {
        return SQLITE_NOMEM;
    } catch (...) {
        return SQLITE_IOERR;
    }
}

// ---- The shim ----

// A file opened through the shim. For the main database it is this struct
// followed by the default VFS's file; every other file (journals, temporary
// files) is the default VFS's file itself, placed at the same address.
struct CodecFile {
    sqlite3_file base; // first, so that the engine's pointer is ours
    sqlite3_file *real;
    CatalogueFileView *view;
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
    delete self->view;
    self->view = nullptr;
    return self->real->pMethods->xClose(self->real);
}

int codecRead(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    CatalogueFileView *view = codecFile(file)->view;
    return guarded([&] { return view->read(buffer, amount, offset); });
}

int codecWrite(sqlite3_file *, const void *, int, sqlite3_int64)
{
    return SQLITE_READONLY;
}

int codecTruncate(sqlite3_file *, sqlite3_int64)
{
    return SQLITE_READONLY;
}

int codecSync(sqlite3_file *, int)
{
    return SQLITE_OK; // nothing is ever written
}

int codecFileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    CatalogueFileView *view = codecFile(file)->view;
    return guarded([&] {
        std::int64_t bytes = 0;
        const int rc = view->fileSize(&bytes);
        *size = bytes;
        return rc;
    });
}

// The file is immutable to the engine, which then takes no locks; these
// are passed on should it ever ask.
int codecLock(sqlite3_file *file, int level)
{
    return realFile(file)->pMethods->xLock(realFile(file), level);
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
    switch (operation) {
    case kAttachKeyOperation:
        return guarded([&] {
            const auto *key = static_cast<const AttachKeyArguments *>(argument);
            self->view->attachKey(key->key, key->keyLength);
            return SQLITE_OK;
        });
    case kCheckUnchangedOperation:
        return guarded([&] { return self->view->checkUnchanged(); });
    default:
        return self->real->pMethods->xFileControl(self->real, operation, argument);
    }
}

int codecSectorSize(sqlite3_file *file)
{
    return realFile(file)->pMethods->xSectorSize(realFile(file));
}

// Immutable: the engine reads the file without locks and never looks for
// a journal or write-ahead log beside it.
int codecDeviceCharacteristics(sqlite3_file *file)
{
    return realFile(file)->pMethods->xDeviceCharacteristics(realFile(file)) |
           SQLITE_IOCAP_IMMUTABLE;
}

// No shared memory: it belongs to a write-ahead log, which the shim never serves.
int codecShmMap(sqlite3_file *, int, int, int, void volatile **memory)
{
    *memory = nullptr;
    return SQLITE_IOERR_SHMMAP;
}

int codecShmLock(sqlite3_file *, int, int, int)
{
    return SQLITE_IOERR_SHMLOCK;
}

void codecShmBarrier(sqlite3_file *) {}

int codecShmUnmap(sqlite3_file *, int)
{
    return SQLITE_OK;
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
    codecSync,                  // xSync: nothing to do
    codecFileSize,              // xFileSize: the stored size plus any added pages
    codecLock,                  // xLock: passed on (never asked for)
    codecUnlock,                // xUnlock: passed on
    codecCheckReservedLock,     // xCheckReservedLock: passed on
    codecFileControl,           // xFileControl: key, change check; the rest passed on
    codecSectorSize,            // xSectorSize: passed on
    codecDeviceCharacteristics, // xDeviceCharacteristics: the default's, immutable
    codecShmMap,                // xShmMap: refused, no write-ahead log
    codecShmLock,               // xShmLock: refused
    codecShmBarrier,            // xShmBarrier: nothing to do
    codecShmUnmap,              // xShmUnmap: nothing to release
    codecFetch,                 // xFetch: never a stored page, always xRead
    codecUnfetch,               // xUnfetch: nothing to release
};

// -- Methods of the VFS --

// Journals, write-ahead logs and super-journals would lie beside the
// catalogue, in the installation; temporary files of the engine's own
// (sorting, temporary tables) are not the shim's business.
bool isFileBesideTheCatalogue(int flags)
{
    return (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL | SQLITE_OPEN_SUPER_JOURNAL)) != 0;
}

int codecOpen(sqlite3_vfs *vfs, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    sqlite3_vfs *real = realVfs(vfs);
    if (isFileBesideTheCatalogue(flags))
        return SQLITE_CANTOPEN;
    if ((flags & SQLITE_OPEN_MAIN_DB) == 0 || name == nullptr)
        return real->xOpen(real, name, file, flags, outFlags);

    CodecFile *self = codecFile(file);
    self->base.pMethods = nullptr;
    self->real = reinterpret_cast<sqlite3_file *>(self + 1);
    self->view = nullptr;
    // The catalogue is only ever read: the engine is told the file is read-only.
    const int readOnlyFlags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                                         SQLITE_OPEN_EXCLUSIVE | SQLITE_OPEN_DELETEONCLOSE)) |
                              SQLITE_OPEN_READONLY;
    int rc = real->xOpen(real, name, self->real, readOnlyFlags, outFlags);
    if (rc != SQLITE_OK)
        return rc;
    // A descriptor of our own for the reads, opened right after the
    // engine's so that both name the same file.
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        self->real->pMethods->xClose(self->real);
        return SQLITE_CANTOPEN;
    }
    self->view = new (std::nothrow) CatalogueFileView(fd);
    if (self->view == nullptr) {
        ::close(fd);
        self->real->pMethods->xClose(self->real);
        return SQLITE_NOMEM;
    }
    self->base.pMethods = &codecIoMethods;
    return SQLITE_OK;
}

// Nothing beside the catalogue is ever removed.
int codecDelete(sqlite3_vfs *, const char *, int)
{
    return SQLITE_IOERR_DELETE;
}

// A journal or log beside the catalogue (a stray copy from another
// machine) is never consulted: it does not exist as far as the engine knows.
bool namesFileBesideTheCatalogue(const char *name)
{
    const std::string_view text = name ? name : "";
    for (const std::string_view suffix : {"-journal", "-wal", "-shm"})
        if (text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix)
            return true;
    return false;
}

int codecAccess(sqlite3_vfs *vfs, const char *name, int flags, int *result)
{
    if (namesFileBesideTheCatalogue(name)) {
        *result = 0;
        return SQLITE_OK;
    }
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
        codecOpen,             // xOpen: wraps the main database; no journal or log
        codecDelete,           // xDelete: refused
        codecAccess,           // xAccess: journals and logs never exist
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

int checkCatalogueUnchanged(sqlite3 *db)
{
    const int rc = sqlite3_file_control(db, "main", kCheckUnchangedOperation, nullptr);
    return rc == SQLITE_NOTFOUND ? SQLITE_OK : rc;
}
