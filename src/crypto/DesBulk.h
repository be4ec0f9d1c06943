// Many DES blocks at once, for desCryptBuffer. The table-driven desCryptBlock does one
// block at a time; the bitsliced engines do 64 or 256 blocks per step, and a
// large buffer is shared between two threads. Every engine gives the same
// bytes.
#pragma once

#include "crypto/Des.h"

#include <cstddef>
#include <cstdint>

enum class DesEngine {
    Table,        // desCryptBlock, block by block
    Bitslice64,   // 64 blocks per step in 64-bit words, any processor
    BitsliceAvx2, // 256 blocks per step in AVX2 registers
};

// The fastest engine this processor runs.
DesEngine desFastestEngine();
bool desEngineAvailable(DesEngine engine);
const char *desEngineName(DesEngine engine);

// Transforms `blocks` consecutive 8-byte blocks on the calling thread; mode 0
// enciphers, any other mode deciphers. src may equal dst. An engine this
// processor cannot run is replaced by the fastest one it can.
void desCryptBlocksWith(DesEngine engine, const DesKeySchedule &ctx, int mode, const std::uint8_t *src,
                        std::uint8_t *dst, std::size_t blocks);

// What desCryptBuffer uses: the fastest engine, on two threads from 1 MiB on.
void desCryptBlocks(const DesKeySchedule &ctx, int mode, const std::uint8_t *src, std::uint8_t *dst,
                    std::size_t blocks);
