// Single DES (FIPS PUB 46-3), table driven. The tables below are built at
// compile time from the standard's own S-boxes, P, PC-1 and PC-2, so every
// constant can be checked against the printed standard.
//
// Bit numbering follows the standard: bit 1 is the most significant bit of
// byte 0. A block's halves are read as big-endian 32-bit words.
#include "crypto/Des.h"

#include "crypto/DesBulk.h"
#include "crypto/DesTables.h"

#include <array>

namespace
{

using Word = std::uint32_t;
using namespace des_tables;

constexpr Word rotateLeft(Word value, int count)
{
    return count == 0 ? value : (value << count) | (value >> (32 - count));
}

// A 32-bit word with standard bit `bit` (1 = most significant) set.
constexpr Word bitOf(int bit)
{
    return Word(1) << (32 - bit);
}

// One S-box with P applied to its output, indexed by its 6 input bits (first
// bit most significant). The halves are kept rotated left by one bit during
// the rounds (that lines the 6-bit groups of the expansion E up on byte
// boundaries), so the entries are rotated the same way.
constexpr std::array<Word, 64> makeSbox(int box)
{
    std::array<Word, 64> table{};
    for (int input = 0; input < 64; ++input) {
        const int row = ((input >> 4) & 2) | (input & 1);
        const int column = (input >> 1) & 15;
        const Word output = Word(kSBoxes[box][row][column]) << (28 - 4 * box);
        Word permuted = 0;
        for (int bit = 1; bit <= 32; ++bit)
            if (output & bitOf(kP[bit - 1]))
                permuted |= bitOf(bit);
        table[input] = rotateLeft(permuted, 1);
    }
    return table;
}

constexpr auto sbox1 = makeSbox(0);
constexpr auto sbox2 = makeSbox(1);
constexpr auto sbox3 = makeSbox(2);
constexpr auto sbox4 = makeSbox(3);
constexpr auto sbox5 = makeSbox(4);
constexpr auto sbox6 = makeSbox(5);
constexpr auto sbox7 = makeSbox(6);
constexpr auto sbox8 = makeSbox(7);

// PC-1 gathers the key bit columns: C is columns 1, 2, 3 and the upper half of
// column 4 (bit 4 of bytes 7..4), D is columns 7, 6, 5 and the lower half of
// column 4. These tables spread one nibble of a key byte over the bytes of a
// word, one column per byte; shifting a byte's result left by its index
// stacks the eight bytes into the columns.
//
// leftkey_swap: the upper nibble (bits 1..4) -> column 1 in byte 3, 2 in
// byte 2, 3 in byte 1, 4 in byte 0.
constexpr std::array<Word, 16> makeLeftkeySwap()
{
    std::array<Word, 16> table{};
    for (Word nibble = 0; nibble < 16; ++nibble)
        for (int bit = 0; bit < 4; ++bit)
            table[nibble] |= ((nibble >> bit) & 1) << (8 * bit);
    return table;
}

// rightkey_swap: the lower nibble (bits 5..8) -> column 7 in byte 3, 6 in
// byte 2, 5 in byte 1; column 8 holds the parity bits, which DES ignores.
constexpr std::array<Word, 16> makeRightkeySwap()
{
    std::array<Word, 16> table{};
    for (Word nibble = 0; nibble < 16; ++nibble)
        for (int bit = 1; bit < 4; ++bit)
            table[nibble] |= ((nibble >> bit) & 1) << (8 * (4 - bit));
    return table;
}

constexpr auto leftkey_swap = makeLeftkeySwap();
constexpr auto rightkey_swap = makeRightkeySwap();

// Left rotations of C and D before each round.
constexpr std::uint8_t encrypt_rotate_tab[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

constexpr Word kMask28 = 0x0fffffff;

constexpr Word rotate28(Word half, int count)
{
    return ((half << count) | (half >> (28 - count))) & kMask28;
}

// The 48-bit subkey of one round as eight 6-bit groups, group 0 first.
void permutedChoice2(Word c, Word d, std::uint8_t groups[8])
{
    for (int group = 0; group < 8; ++group) {
        std::uint8_t value = 0;
        for (int i = 0; i < 6; ++i) {
            const int bit = kPC2[6 * group + i]; // 1..56
            const Word half = bit <= 28 ? c : d;
            const int position = bit <= 28 ? bit : bit - 28;
            value = std::uint8_t(value << 1 | ((half >> (28 - position)) & 1));
        }
        groups[group] = value;
    }
}

Word loadBigEndian(const std::uint8_t *bytes)
{
    return Word(bytes[0]) << 24 | Word(bytes[1]) << 16 | Word(bytes[2]) << 8 | Word(bytes[3]);
}

void storeBigEndian(Word value, std::uint8_t *bytes)
{
    bytes[0] = std::uint8_t(value >> 24);
    bytes[1] = std::uint8_t(value >> 16);
    bytes[2] = std::uint8_t(value >> 8);
    bytes[3] = std::uint8_t(value);
}

// Exchanges the bits of `a` selected by mask << shift with the bits of `b`
// selected by mask. A short sequence of these is the initial permutation.
void swapBits(Word &a, Word &b, int shift, Word mask)
{
    const Word temp = ((a >> shift) ^ b) & mask;
    b ^= temp;
    a ^= temp << shift;
}

// IP, leaving both halves rotated left by one bit for the rounds.
void initialPermutation(Word &left, Word &right)
{
    swapBits(left, right, 4, 0x0f0f0f0f);
    swapBits(left, right, 16, 0x0000ffff);
    swapBits(right, left, 2, 0x33333333);
    swapBits(right, left, 8, 0x00ff00ff);
    right = rotateLeft(right, 1);
    const Word temp = (left ^ right) & 0xaaaaaaaa;
    left ^= temp;
    right ^= temp;
    left = rotateLeft(left, 1);
}

// The inverse of initialPermutation: its steps undone in reverse order.
void finalPermutation(Word &left, Word &right)
{
    left = rotateLeft(left, 31);
    const Word temp = (left ^ right) & 0xaaaaaaaa;
    left ^= temp;
    right ^= temp;
    right = rotateLeft(right, 31);
    swapBits(right, left, 8, 0x00ff00ff);
    swapBits(right, left, 2, 0x33333333);
    swapBits(left, right, 16, 0x0000ffff);
    swapBits(left, right, 4, 0x0f0f0f0f);
}

// f(R, K) for a half rotated left by one bit. The first subkey word holds the
// groups of S-boxes 1, 3, 5, 7 and the second those of 2, 4, 6, 8, each group
// in the low six bits of a byte, S-box 1 (or 2) in the top byte.
Word roundFunction(Word right, const Word *subkey)
{
    const Word odd = rotateLeft(right, 28) ^ subkey[0];
    const Word even = right ^ subkey[1];
    return sbox1[(odd >> 24) & 0x3f] | sbox3[(odd >> 16) & 0x3f] | sbox5[(odd >> 8) & 0x3f] |
           sbox7[odd & 0x3f] | sbox2[(even >> 24) & 0x3f] | sbox4[(even >> 16) & 0x3f] |
           sbox6[(even >> 8) & 0x3f] | sbox8[even & 0x3f];
}

} // namespace

void desKeySchedule(const std::uint8_t *rawkey, std::uint32_t *subkey)
{
    Word columnsHigh = 0;
    Word columnsLow = 0;
    for (int i = 0; i < 8; ++i) {
        columnsHigh |= leftkey_swap[rawkey[i] >> 4] << i;
        columnsLow |= rightkey_swap[rawkey[i] & 0x0f] << i;
    }
    Word c = columnsHigh >> 4;
    Word d = (columnsLow >> 4) | (columnsHigh & 0x0f);

    for (int round = 0; round < 16; ++round) {
        c = rotate28(c, encrypt_rotate_tab[round]);
        d = rotate28(d, encrypt_rotate_tab[round]);
        std::uint8_t g[8];
        permutedChoice2(c, d, g);
        subkey[2 * round] = Word(g[0]) << 24 | Word(g[2]) << 16 | Word(g[4]) << 8 | g[6];
        subkey[2 * round + 1] = Word(g[1]) << 24 | Word(g[3]) << 16 | Word(g[5]) << 8 | g[7];
    }
}

int setDesKey(DesKeySchedule *ctx, const std::uint8_t *key)
{
    desKeySchedule(key, ctx->ekeys);
    for (int i = 0; i < 16; ++i) {
        ctx->dkeys[2 * i] = ctx->ekeys[30 - 2 * i];
        ctx->dkeys[2 * i + 1] = ctx->ekeys[31 - 2 * i];
    }
    return 0;
}

int desCryptBlock(const DesKeySchedule *ctx, const std::uint8_t *from, std::uint8_t *to, int mode)
{
    const Word *keys = mode == 0 ? ctx->ekeys : ctx->dkeys;
    Word left = loadBigEndian(from);
    Word right = loadBigEndian(from + 4);
    initialPermutation(left, right);
    for (int round = 0; round < 16; round += 2) {
        left ^= roundFunction(right, keys + 2 * round);
        right ^= roundFunction(left, keys + 2 * round + 2);
    }
    // The last round's halves go out exchanged.
    finalPermutation(right, left);
    storeBigEndian(right, to);
    storeBigEndian(left, to + 4);
    return 0;
}

void desCryptBuffer(const std::uint8_t *src, std::uint8_t *dst, std::int32_t length, std::int32_t mode,
           const DesKey &key)
{
    if (length <= 0)
        return;
    const std::int32_t blocks = length / 8;
    const std::int32_t tail = length % 8;

    DesKeySchedule ctx;
    setDesKey(&ctx, key.data());
    desCryptBlocks(ctx, mode, src, dst, std::size_t(blocks));

    // The bytes after the last whole block are inverted, alike in both modes.
    for (std::int32_t k = length - tail; k < length; ++k)
        dst[k] = std::uint8_t(~src[k]);
}

void encipherBuffer(const std::uint8_t *src, std::uint8_t *dst, std::int32_t length, const DesKey &key)
{
    desCryptBuffer(src, dst, length, 0, key);
}

void decipherBuffer(const std::uint8_t *src, std::uint8_t *dst, std::int32_t length, const DesKey &key)
{
    desCryptBuffer(src, dst, length, 1, key);
}
