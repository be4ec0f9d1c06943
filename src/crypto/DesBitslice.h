// Bitsliced DES: many blocks transformed at once with whole-word logic.
//
// A batch is 64 blocks for every 64-bit lane of the word type V: 64 blocks
// for std::uint64_t, 256 for a 256-bit vector. The batch is transposed so
// that word p holds bit p of every block. The bit permutations of DES (IP, E,
// P, IP^-1) then only choose words, and each S-box becomes a fixed sequence
// of AND and XOR over whole words, worked out at compile time from the
// S-box table. Results are identical to the table-driven cipher's.
//
// Each instruction set includes this file in its own source file. All code
// here has internal linkage on purpose: a function compiled for AVX2 must
// never be merged by the linker with the portable build's copy.
#pragma once

#include "crypto/DesTables.h"

#include <cstddef>
#include <cstdint>
#include <utility>

// The entry points, one per instruction set. Each transforms the whole
// batches at the start of `blocks` 8-byte blocks with the 32 subkey words of
// a DesKeySchedule (ekeys to encipher, dkeys to decipher) and returns the number
// of blocks it transformed; the caller does the rest. src may equal dst.
std::size_t desBitslice64(const std::uint32_t *subkeys, const std::uint8_t *src, std::uint8_t *dst,
                          std::size_t blocks);
std::size_t desBitsliceAvx2(const std::uint32_t *subkeys, const std::uint8_t *src,
                            std::uint8_t *dst, std::size_t blocks);

namespace
{
namespace bitslice
{

using namespace des_tables;

template <class V> constexpr std::size_t kBatchBlocks = 64 * (sizeof(V) / 8);

// A word with `bits` in every 64-bit lane (a vector operation with a scalar
// operand applies it to every lane).
template <class V> V broadcast(std::uint64_t bits)
{
    return V{} + bits;
}

// Where standard bit `bit` (1 = most significant bit of byte 0) of a block
// lies in the little-endian 64-bit word loaded from it.
constexpr int slotOf(int bit)
{
    const int i = bit - 1;
    return 8 * (i / 8) + 7 - i % 8;
}

// Transposes the 64 x 64 bit matrix in each lane: afterwards bit j of word p
// is what bit p of word j was. Applied twice it gives the matrix back.
template <class V> void transpose(V *words)
{
    constexpr std::uint64_t kMasks[6] = {0x00000000ffffffff, 0x0000ffff0000ffff,
                                         0x00ff00ff00ff00ff, 0x0f0f0f0f0f0f0f0f,
                                         0x3333333333333333, 0x5555555555555555};
    int stage = 0;
    for (int step = 32; step > 0; step /= 2, ++stage) {
        const V mask = broadcast<V>(kMasks[stage]);
        for (int base = 0; base < 64; base += 2 * step)
            for (int i = base; i < base + step; ++i) {
                const V swapped = ((words[i] >> step) ^ words[i + step]) & mask;
                words[i + step] ^= swapped;
                words[i] ^= swapped << step;
            }
    }
}

// The 16 round subkeys, one all-ones or all-zeros word per subkey bit.
template <class V> struct RoundKeys {
    V bit[16][48];
};

// Unpacks the subkey words of the table-driven cipher: the first word of a
// round holds the 6-bit groups of S-boxes 1, 3, 5, 7, the second those of 2,
// 4, 6, 8, each in the low bits of one byte, the first group in the top byte.
template <class V> void expandKeys(const std::uint32_t *subkeys, RoundKeys<V> &keys)
{
    for (int round = 0; round < 16; ++round)
        for (int j = 0; j < 48; ++j) {
            const int group = j / 6;
            const std::uint32_t word = subkeys[2 * round + group % 2];
            const std::uint32_t value = (word >> (24 - 8 * (group / 2))) & 0x3f;
            const bool set = (value >> (5 - j % 6)) & 1;
            keys.bit[round][j] = broadcast<V>(set ? ~std::uint64_t(0) : 0);
        }
}

// --- S-boxes as logic -------------------------------------------------------
//
// An S-box output bit is a function of the inputs x1..x6 (x1 and x6 pick the
// row, x2..x5 the column). Split on the row bits it is
//     f = g0 ^ x6·gb ^ x1·(ga ^ x6·gab)
// with g0 = row 0, gb = row 0 ^ row 1, ga = row 0 ^ row 2 and gab = the XOR of
// all four rows, each a function of the column bits. Each of those is written
// in algebraic normal form: the XOR of some of the 16 products of column bits.

// Bit u of the result is set when the product of the column bits in u is a
// term of the function whose truth table over the column is `truthTable`
// (column bit 3 is x2, bit 0 is x5).
constexpr std::uint16_t algebraicNormalForm(std::uint16_t truthTable)
{
    unsigned form = truthTable;
    for (int var = 0; var < 4; ++var)
        for (int u = 0; u < 16; ++u)
            if (u & (1 << var))
                form ^= ((form >> (u ^ (1 << var))) & 1) << u;
    return std::uint16_t(form);
}

// For each output bit (0 = most significant) the forms of g0, gb, ga, gab.
struct SboxCircuit {
    std::uint16_t form[4][4];
};

constexpr SboxCircuit makeCircuit(int box)
{
    SboxCircuit circuit{};
    for (int out = 0; out < 4; ++out) {
        std::uint16_t row[4] = {};
        for (int r = 0; r < 4; ++r)
            for (int column = 0; column < 16; ++column)
                row[r] |= ((kSBoxes[box][r][column] >> (3 - out)) & 1) << column;
        circuit.form[out][0] = algebraicNormalForm(row[0]);
        circuit.form[out][1] = algebraicNormalForm(row[0] ^ row[1]);
        circuit.form[out][2] = algebraicNormalForm(row[0] ^ row[2]);
        circuit.form[out][3] = algebraicNormalForm(row[0] ^ row[1] ^ row[2] ^ row[3]);
    }
    return circuit;
}

constexpr SboxCircuit kCircuits[8] = {makeCircuit(0), makeCircuit(1), makeCircuit(2),
                                      makeCircuit(3), makeCircuit(4), makeCircuit(5),
                                      makeCircuit(6), makeCircuit(7)};

// The XOR of the products named by Form; the choice is made at compile time.
template <std::uint16_t Form, class V, std::size_t... U>
[[gnu::always_inline]] inline V xorOfProducts(const V *products, std::index_sequence<U...>)
{
    V sum{};
    ((sum = ((Form >> U) & 1) ? sum ^ products[U] : sum), ...);
    return sum;
}

template <std::uint16_t Form, class V>
[[gnu::always_inline]] inline V xorOfProducts(const V *products)
{
    return xorOfProducts<Form>(products, std::make_index_sequence<16>{});
}

template <int Box, int Out, class V>
[[gnu::always_inline]] inline V sboxOutput(const V *products, V x1, V x6)
{
    const V g0 = xorOfProducts<kCircuits[Box].form[Out][0]>(products);
    const V gb = xorOfProducts<kCircuits[Box].form[Out][1]>(products);
    const V ga = xorOfProducts<kCircuits[Box].form[Out][2]>(products);
    const V gab = xorOfProducts<kCircuits[Box].form[Out][3]>(products);
    return g0 ^ (x6 & gb) ^ (x1 & (ga ^ (x6 & gab)));
}

// S-box Box on inputs x[0..5] (x1..x6); out[0] is the most significant bit.
template <int Box, class V> [[gnu::always_inline]] inline void sbox(const V *x, V *out)
{
    V products[16];
    products[0] = broadcast<V>(~std::uint64_t(0));
    products[8] = x[1];
    products[4] = x[2];
    products[2] = x[3];
    products[1] = x[4];
    products[3] = products[2] & products[1];
    products[5] = products[4] & products[1];
    products[6] = products[4] & products[2];
    products[7] = products[6] & products[1];
    products[9] = products[8] & products[1];
    products[10] = products[8] & products[2];
    products[11] = products[10] & products[1];
    products[12] = products[8] & products[4];
    products[13] = products[12] & products[1];
    products[14] = products[12] & products[2];
    products[15] = products[14] & products[1];
    out[0] = sboxOutput<Box, 0>(products, x[0], x[5]);
    out[1] = sboxOutput<Box, 1>(products, x[0], x[5]);
    out[2] = sboxOutput<Box, 2>(products, x[0], x[5]);
    out[3] = sboxOutput<Box, 3>(products, x[0], x[5]);
}

// --- Rounds -----------------------------------------------------------------

struct PInverse {
    int position[32];
};

// Where P puts S-box output bit q (0-based) in the round function's result.
constexpr PInverse makePInverse()
{
    PInverse inverse{};
    for (int i = 0; i < 32; ++i)
        inverse.position[kP[i] - 1] = i;
    return inverse;
}

constexpr PInverse kPInverse = makePInverse();

// left ^= f(right, key) for S-box Box's share: its six expanded, keyed input
// bits and its four output bits.
template <int Box, class V>
[[gnu::always_inline]] inline void sboxStep(const V *right, V *left, const V *key)
{
    V x[6];
#pragma GCC unroll 6
    for (int i = 0; i < 6; ++i)
        x[i] = right[kE[6 * Box + i] - 1] ^ key[6 * Box + i];
    V y[4];
    sbox<Box>(x, y);
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k)
        left[kPInverse.position[4 * Box + k]] ^= y[k];
}

// One round: left ^= f(right, key). Kept out of line so that the batch loop
// stays small enough for the instruction cache.
template <class V> [[gnu::noinline]] void feistelRound(const V *right, V *left, const V *key)
{
    sboxStep<0>(right, left, key);
    sboxStep<1>(right, left, key);
    sboxStep<2>(right, left, key);
    sboxStep<3>(right, left, key);
    sboxStep<4>(right, left, key);
    sboxStep<5>(right, left, key);
    sboxStep<6>(right, left, key);
    sboxStep<7>(right, left, key);
}

template <class V>
void cryptBatch(const RoundKeys<V> &keys, const std::uint8_t *src, std::uint8_t *dst)
{
    // Word j holds the blocks j * lanes ... j * lanes + lanes - 1.
    V words[64];
    for (int j = 0; j < 64; ++j)
        __builtin_memcpy(&words[j], src + j * sizeof(V), sizeof(V));
    transpose(words);

    V left[32];
    V right[32];
    for (int i = 0; i < 32; ++i) {
        left[i] = words[slotOf(kIP[i])];
        right[i] = words[slotOf(kIP[32 + i])];
    }
    // The halves change roles every round instead of being exchanged.
    for (int round = 0; round < 16; round += 2) {
        feistelRound(right, left, keys.bit[round]);
        feistelRound(left, right, keys.bit[round + 1]);
    }
    // IP^-1 of R16 L16: position i goes back to bit kIP[i].
    for (int i = 0; i < 32; ++i) {
        words[slotOf(kIP[i])] = right[i];
        words[slotOf(kIP[32 + i])] = left[i];
    }

    transpose(words);
    for (int j = 0; j < 64; ++j)
        __builtin_memcpy(dst + j * sizeof(V), &words[j], sizeof(V));
}

template <class V>
std::size_t cryptBlocks(const std::uint32_t *subkeys, const std::uint8_t *src, std::uint8_t *dst,
                        std::size_t blocks)
{
    constexpr std::size_t batchBytes = 8 * kBatchBlocks<V>;
    const std::size_t batches = blocks / kBatchBlocks<V>;
    if (batches == 0)
        return 0;
    RoundKeys<V> keys;
    expandKeys(subkeys, keys);
    for (std::size_t b = 0; b < batches; ++b)
        cryptBatch(keys, src + b * batchBytes, dst + b * batchBytes);
    return batches * kBatchBlocks<V>;
}

} // namespace bitslice
} // namespace
