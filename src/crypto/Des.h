// The file cipher of the branding file and the standards' documents:
// single DES in ECB mode under one key, with the last (length mod 8) bytes
// bit-inverted instead of enciphered. A file of n plain bytes enciphers to
// exactly n bytes.
#pragma once

#include <array>
#include <cstdint>

using DesKey = std::array<std::uint8_t, 8>;

// The key schedule: 16 rounds × 2 words, enciphering order and the
// deciphering order (the same pairs, last round first).
struct DesKeySchedule {
    std::uint32_t ekeys[32];
    std::uint32_t dkeys[32];
};

void desKeySchedule(const std::uint8_t *rawkey, std::uint32_t *subkey);
int setDesKey(DesKeySchedule *ctx, const std::uint8_t *key);
// Transforms one 8-byte block: mode 0 enciphers, any other mode deciphers.
int desCryptBlock(const DesKeySchedule *ctx, const std::uint8_t *from, std::uint8_t *to, int mode);

// Whole-buffer operation: mode 0 enciphers, any other mode deciphers.
// src and dst may be the same buffer. A length of 0 or below writes nothing.
void desCryptBuffer(const std::uint8_t *src, std::uint8_t *dst, std::int32_t length, std::int32_t mode,
           const DesKey &key);
void encipherBuffer(const std::uint8_t *src, std::uint8_t *dst, std::int32_t length, const DesKey &key);
void decipherBuffer(const std::uint8_t *src, std::uint8_t *dst, std::int32_t length, const DesKey &key);
