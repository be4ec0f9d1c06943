// The bitsliced engine built for AVX2 (this file alone is compiled with
// -mavx2); called only after the processor has been checked.
#include "crypto/DesBitslice.h"

namespace
{
using Avx2Word = std::uint64_t __attribute__((vector_size(32)));
} // namespace

std::size_t desBitsliceAvx2(const std::uint32_t *subkeys, const std::uint8_t *src,
                            std::uint8_t *dst, std::size_t blocks)
{
    return bitslice::cryptBlocks<Avx2Word>(subkeys, src, dst, blocks);
}
