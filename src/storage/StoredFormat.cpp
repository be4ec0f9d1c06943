/*
 * Big-endian integer reads and writes, plus SQLite's record varints and serial-type lengths.
 */
#include "storage/StoredFormat.h"

namespace storedformat
{

std::uint32_t get16(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) << 8 | p[1];
}

std::uint32_t get32(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

void put16(std::uint8_t *p, std::uint32_t value)
{
    p[0] = std::uint8_t(value >> 8);
    p[1] = std::uint8_t(value);
}

void put32(std::uint8_t *p, std::uint32_t value)
{
    p[0] = std::uint8_t(value >> 24);
    p[1] = std::uint8_t(value >> 16);
    p[2] = std::uint8_t(value >> 8);
    p[3] = std::uint8_t(value);
}

int getVarint(const std::uint8_t *p, const std::uint8_t *end, std::uint64_t &value)
{
    value = 0;
    for (int i = 0; i < 9; ++i) {
        // Returns 0 when the varint runs past end; callers treat 0 as malformed.
        if (p + i >= end)
            return 0;
        // The ninth byte gives all eight bits, so nine bytes carry 8×7+8 = 64 bits.
        if (i == 8) {
            value = value << 8 | p[i];
            return 9;
        }
        // Bytes 0x81 0x00 give 1, then 1<<7 = 128, returning 2.
        value = value << 7 | (p[i] & 0x7f);
        if ((p[i] & 0x80) == 0)
            return i + 1;
    }
    return 0;
}

void putVarint(std::vector<std::uint8_t> &out, std::uint64_t value)
{
    // Eight seven-bit groups hold up to 56 bits, so any higher bit needs the nine-byte form.
    if (value >> 56) {
        // Nine bytes: eight of seven bits, then one of eight bits.
        for (int shift = 57; shift >= 8; shift -= 7)
            out.push_back(std::uint8_t(((value >> shift) & 0x7f) | 0x80));
        out.push_back(std::uint8_t(value));
        return;
    }
    std::uint8_t groups[9];
    int count = 0;
    // Groups are collected low first and pushed high first: 300 gives 0x82 0x2C.
    do {
        groups[count++] = std::uint8_t(value & 0x7f);
        value >>= 7;
    } while (value != 0);
    while (count > 1)
        out.push_back(groups[--count] | 0x80);
    out.push_back(groups[0]);
}

int varintLength(std::uint64_t value)
{
    if (value >> 56)
        return 9;
    int length = 1;
    while (value >>= 7)
        ++length;
    return length;
}

std::optional<std::uint64_t> serialLength(std::uint64_t serialType)
{
    // Types 8 and 9 are the constants 0 and 1, which take no bytes.
    static const int fixedLengths[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
    if (serialType < 10)
        return fixedLengths[serialType];
    if (serialType < 12)
        return std::nullopt; // reserved
    // Type 19 is text of (19-12)/2 = 3 bytes; type 18 a blob of 3.
    return (serialType - 12) / 2;
}

bool isTextType(std::uint64_t serialType)
{
    return serialType >= 13 && serialType % 2 == 1;
}

} // namespace storedformat
