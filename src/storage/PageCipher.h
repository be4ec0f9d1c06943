// The catalogue's page cipher: the RC4 keystream of a password, restarted
// for every page, and the file header strings. Shared by the shim's file
// view and the whole-file conversions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

// The largest SQLite page size; one keystream of this length serves every
// page size.
constexpr int kMaxPageSize = 65536;

// The header string of the catalogue format and the engine's own; both are
// 15 characters and a NUL byte.
constexpr char kCatalogueHeader[16] = "MYDB Version  1";
constexpr char kEngineHeader[16] = "SQLite format 3";
constexpr int kFileHeaderSize = 100;

// The page size stored at offset 16 of a plain file header (1 means
// 65536), or 0 when it is not a valid page size.
int pageSizeOfHeader(const std::uint8_t *header);

// The RC4 key of a password: the first 16 bytes of its SHA-1 digest.
using PageKey = std::array<std::uint8_t, 16>;

// The key of the given bytes, or none for no bytes or length 0.
std::optional<PageKey> derivePageKey(const void *key, int keyLength);

// What decrypting a page needs: the RC4 keystream of the key. The stream
// restarts for every page, so byte i of a page is XORed with keystream[i].
struct PageCipherState {
    std::array<std::uint8_t, kMaxPageSize> keystream;
};

void freePageCipherState(PageCipherState *state);

struct PageCipherStateDeleter {
    void operator()(PageCipherState *state) const { freePageCipherState(state); }
};
using PageCipherStatePtr = std::unique_ptr<PageCipherState, PageCipherStateDeleter>;

PageCipherStatePtr makePageCipherState(const PageKey &key);

// dst[i] = src[i] ^ keystream[i] for i < length. dst may equal src.
void xorWithKeystream(std::uint8_t *dst, const std::uint8_t *src, const std::uint8_t *keystream,
                      std::size_t length);
