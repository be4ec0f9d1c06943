/*
 * Turns a password into a 16-byte key from its SHA-1 digest, expands that key once into a
 * 65536-byte RC4 keystream, and XORs page bytes with that keystream from its first byte. A caller
 * derives the key, builds the state from it, and passes the state's keystream to xorWithKeystream;
 * the deleter frees the state.
 */
#include "storage/PageCipher.h"

#include <algorithm>
#include <cstring>
#include <nettle/arcfour.h>
#include <nettle/sha1.h>

int pageSizeOfHeader(const std::uint8_t *header)
{
    const int stored = header[16] << 8 | header[17];
    // Two bytes cannot hold 65536, so 1 stands for it: 0x10 0x00 gives 4096, while 0x03 0x00 gives
    // 768, which is not a power of two and so yields 0.
    const int pageSize = stored == 1 ? kMaxPageSize : stored;
    const bool powerOfTwo = (pageSize & (pageSize - 1)) == 0;
    return pageSize >= 512 && powerOfTwo ? pageSize : 0;
}

std::optional<PageKey> derivePageKey(const void *key, int keyLength)
{
    if (key == nullptr || keyLength <= 0)
        return std::nullopt;
    sha1_ctx context;
    sha1_init(&context);
    sha1_update(&context, std::size_t(keyLength), static_cast<const std::uint8_t *>(key));
    std::uint8_t digest[SHA1_DIGEST_SIZE];
    sha1_digest(&context, sizeof digest, digest);
    PageKey pageKey;
    // Only the first 16 of the digest's 20 bytes are kept.
    std::copy_n(digest, pageKey.size(), pageKey.begin());
    return pageKey;
}

PageCipherStatePtr makePageCipherState(const PageKey &key)
{
    PageCipherStatePtr state(new PageCipherState);
    arcfour_ctx rc4;
    arcfour_set_key(&rc4, key.size(), key.data());
    // Encrypting zeros leaves the bare keystream in the array.
    state->keystream.fill(0);
    arcfour_crypt(&rc4, state->keystream.size(), state->keystream.data(), state->keystream.data());
    return state;
}

void freePageCipherState(PageCipherState *state)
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
