// What the engine is shown of one catalogue file opened through the shim:
// the stored bytes decrypted, the engine's own header string in place of the
// catalogue's, the rollback-journal format whatever the header says, and
// the schema pages with the original engine's stored names mapped.
//
// The file is read with pread on a descriptor of its own, never mapped: a
// file shortened by another process while it is open then gives a read
// error instead of ending the process. The file is taken as it is when the
// view is first built; a later change of its size or content makes every
// read fail, since the engine's cache may already hold pages of the old
// content.
#pragma once

#include "storage/PageCipher.h"

#include <cstdint>
#include <vector>

class CatalogueFileView
{
public:
    // Takes ownership of the descriptor.
    explicit CatalogueFileView(int fd);
    ~CatalogueFileView();
    CatalogueFileView(const CatalogueFileView &) = delete;
    CatalogueFileView &operator=(const CatalogueFileView &) = delete;

    // No key (null or length 0) shows the stored bytes; the view is built
    // again on the next read.
    void attachKey(const void *key, int keyLength);

    // SQLite result codes. May throw std::bad_alloc (the shim's callbacks
    // turn exceptions into result codes).
    int read(void *buffer, int amount, std::int64_t offset);
    int fileSize(std::int64_t *size);
    // SQLITE_OK while the file is as it was when the view was built.
    int checkUnchanged();

private:
    // Bytes shown in place of the stored ones: the engine's header string,
    // the schema pages with mapped names, pages added past the end of the file.
    struct Patch {
        std::int64_t offset;
        std::vector<std::uint8_t> bytes;
    };

    int ensureBuilt();
    int build();
    int readChangeCounter(std::uint8_t *counter);
    void recognise(std::vector<std::uint8_t> header);
    std::vector<std::uint8_t> plainPage(std::uint32_t pageNumber);
    int readStored(std::uint8_t *out, std::int64_t offset, std::int64_t length);
    int loadBlock(std::int64_t blockStart);
    int readFully(std::uint8_t *out, std::int64_t offset, std::int64_t length);
    void decrypt(std::uint8_t *bytes, std::int64_t offset, std::size_t length) const;
    void layPatches(std::uint8_t *out, std::int64_t offset, std::int64_t end) const;

    int m_fd;
    PageCipherStatePtr m_cipher;
    bool m_built = false;
    bool m_changed = false;           // the file changed after the view was built
    std::int64_t m_storedSize = 0;    // the file's size
    std::int64_t m_presentedSize = 0; // with any added pages
    std::uint8_t m_changeCounter[4] = {};
    int m_pageSize = 1024;        // the unit in which the keystream restarts
    std::vector<Patch> m_patches; // sorted by offset, not overlapping

    // The last block read from the file, as stored.
    static constexpr std::int64_t kReadBlockSize = 256 * 1024;
    std::vector<std::uint8_t> m_block;
    std::int64_t m_blockOffset = 0;
};
