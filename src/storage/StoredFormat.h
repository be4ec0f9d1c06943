// The building blocks of the stored database format that the schema's
// renaming reads and writes: big-endian integers, varints, record serial
// types and the page geometry of b-tree cells.
#pragma once

#include "storage/PageCipher.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace storedformat
{

constexpr std::uint8_t kTableLeafPage = 0x0D;
constexpr std::uint8_t kTableInteriorPage = 0x05;
constexpr std::uint32_t kPendingByte = 0x40000000; // its page is never part of a b-tree
constexpr std::size_t kDeepestTree = 20;           // far deeper than any schema b-tree

std::uint32_t get16(const std::uint8_t *p);
std::uint32_t get32(const std::uint8_t *p);
void put16(std::uint8_t *p, std::uint32_t value);
void put32(std::uint8_t *p, std::uint32_t value);

// Reads the varint at p, which must end before end. Returns its length in
// bytes, or 0 when it runs past end.
int getVarint(const std::uint8_t *p, const std::uint8_t *end, std::uint64_t &value);
void putVarint(std::vector<std::uint8_t> &out, std::uint64_t value);
int varintLength(std::uint64_t value);

// The number of body bytes of a record field of the given serial type.
std::optional<std::uint64_t> serialLength(std::uint64_t serialType);
bool isTextType(std::uint64_t serialType);

// Page size and usable size, and how much of a leaf cell's payload stays on
// its page.
struct Geometry {
    std::uint32_t pageSize;
    std::uint32_t usableSize;

    std::uint32_t maxLocal() const { return usableSize - 35; }
    std::uint32_t minLocal() const { return (usableSize - 12) * 32 / 255 - 23; }
    std::uint32_t localPayload(std::uint64_t payload) const
    {
        if (payload <= maxLocal())
            return std::uint32_t(payload);
        const std::uint32_t spread =
            minLocal() + std::uint32_t((payload - minLocal()) % (usableSize - 4));
        return spread <= maxLocal() ? spread : minLocal();
    }
    std::uint32_t headerOffset(std::uint32_t pageNumber) const
    {
        return pageNumber == 1 ? std::uint32_t(kFileHeaderSize) : 0;
    }
    std::uint32_t capacity(std::uint32_t pageNumber) const
    {
        return usableSize - headerOffset(pageNumber);
    }
};

} // namespace storedformat
