// The file cipher against nettle's DES and published known answers.
#include "crypto/Des.h"
#include "crypto/DesBulk.h"

#include <gtest/gtest.h>
#include <nettle/des.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<std::uint8_t>;

// Fixed key for the whole-buffer tests; ParityBitsTakeNoPart flips the low bit of each of its
// bytes.
const DesKey kDocumentKey = {0x5c, 0x19, 0xe0, 0x7a, 0x33, 0xb4, 0xd2, 0x8f};

// Reads two hex digits per byte; an odd last digit is dropped by the i + 1 < size test.
Bytes fromHex(const std::string &hex)
{
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(std::uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Copies the decoded bytes into a zero-filled DesKey, so fewer than 16 digits leave zero bytes at
// the end.
DesKey keyFromHex(const std::string &hex)
{
    const Bytes bytes = fromHex(hex);
    DesKey key{};
    std::copy(bytes.begin(), bytes.end(), key.begin());
    return key;
}

// A fixed seed makes mt19937 give the same bytes on every run, so a failing length or block count
// reproduces; each byte is the low eight bits of one draw.
Bytes randomBytes(std::size_t size, std::uint32_t seed)
{
    std::mt19937 generator(seed);
    Bytes bytes(size);
    for (auto &byte : bytes)
        byte = std::uint8_t(generator());
    return bytes;
}

DesKey randomKey(std::uint32_t seed)
{
    const Bytes bytes = randomBytes(8, seed);
    DesKey key{};
    std::copy(bytes.begin(), bytes.end(), key.begin());
    return key;
}

// The file format built on nettle: whole blocks by DES-ECB, the tail inverted.
Bytes nettleCipher(const DesKey &key, const Bytes &input, bool encipher)
{
    des_ctx ctx;
    des_set_key(&ctx, key.data()); // ignores parity; 0 only flags a weak key
    Bytes output(input.size());
    // Rounds down to whole blocks. For 13 bytes, 8 go through DES and the last 5 are inverted, the
    // same in both directions because inverting twice restores the bytes.
    const std::size_t whole = input.size() / 8 * 8;
    if (encipher)
        des_encrypt(&ctx, whole, output.data(), input.data());
    else
        des_decrypt(&ctx, whole, output.data(), input.data());
    for (std::size_t i = whole; i < input.size(); ++i)
        output[i] = std::uint8_t(~input[i]);
    return output;
}

// Runs the whole-buffer operation with the given mode; the tests use 0 to encipher and 1 to
// decipher.
Bytes runMydes(const DesKey &key, const Bytes &input, int mode)
{
    Bytes output(input.size());
    desCryptBuffer(input.data(), output.data(), std::int32_t(input.size()), mode, key);
    return output;
}

// --- Known answers ----------------------------------------------------------

struct KnownAnswer {
    // Each field is 16 hex digits: one 8-byte key or block.
    const char *key;
    const char *plain;
    const char *cipher;
};

// Published single-block vectors (textbook examples and the classic DES
// validation set).
const KnownAnswer kKnownAnswers[] = {
    {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
    {"0E329232EA6D0D73", "8787878787878787", "0000000000000000"},
    {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
    {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
    {"0000000000000000", "0000000000000000", "8CA64DE9C1B123A7"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "690F5B0D9A26939B"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "7359B2163E4EDC58"},
    {"3000000000000000", "1000000000000001", "958E6E627A05557B"},
};

// GoogleTest calls this to name a failing parameter, printing the key and plain text rather than
// the raw bytes of the struct.
void PrintTo(const KnownAnswer &vector, std::ostream *out)
{
    *out << "key " << vector.key << " plain " << vector.plain;
}

class DesKnownAnswer : public testing::TestWithParam<KnownAnswer>
{
};

TEST_P(DesKnownAnswer, SingleBlockBothWays)
{
    const KnownAnswer &vector = GetParam();
    DesKeySchedule ctx;
    // setDesKey returns 0 for each of these keys; mode 0 enciphers and mode 1 deciphers a single
    // block.
    EXPECT_EQ(setDesKey(&ctx, keyFromHex(vector.key).data()), 0);
    const Bytes plain = fromHex(vector.plain);
    const Bytes cipher = fromHex(vector.cipher);

    Bytes block(8);
    EXPECT_EQ(desCryptBlock(&ctx, plain.data(), block.data(), 0), 0);
    EXPECT_EQ(block, cipher);
    EXPECT_EQ(desCryptBlock(&ctx, cipher.data(), block.data(), 1), 0);
    EXPECT_EQ(block, plain);
    // Any mode but 0 deciphers.
    desCryptBlock(&ctx, cipher.data(), block.data(), -7);
    EXPECT_EQ(block, plain);
}

// The vector repeated over a buffer that runs every engine's batches and
// leftover blocks: each block must come out as the one known answer.
TEST_P(DesKnownAnswer, RepeatedThroughEveryEngine)
{
    const KnownAnswer &vector = GetParam();
    DesKeySchedule ctx;
    setDesKey(&ctx, keyFromHex(vector.key).data());
    const Bytes plain = fromHex(vector.plain);
    const Bytes cipher = fromHex(vector.cipher);
    // 845 blocks: three runs of 256 and then 77 more, which span one 64-block run and 13 blocks
    // beyond it.
    const std::size_t blocks = 256 * 3 + 77;
    Bytes buffer;
    for (std::size_t i = 0; i < blocks; ++i)
        buffer.insert(buffer.end(), plain.begin(), plain.end());

    // Engines this processor cannot run are passed over silently here, while DesEngineTest reports
    // them as skipped.
    for (DesEngine engine : {DesEngine::Table, DesEngine::Bitslice64, DesEngine::BitsliceAvx2}) {
        if (!desEngineAvailable(engine))
            continue;
        // Puts the engine's name on every failure inside this iteration.
        SCOPED_TRACE(desEngineName(engine));
        Bytes output(buffer.size());
        desCryptBlocksWith(engine, ctx, 0, buffer.data(), output.data(), blocks);
        for (std::size_t i = 0; i < blocks; ++i)
            ASSERT_TRUE(std::equal(cipher.begin(), cipher.end(), output.begin() + 8 * i))
                << "block " << i;
    }
}

// Each published vector runs as its own instance of both DesKnownAnswer tests.
INSTANTIATE_TEST_SUITE_P(Published, DesKnownAnswer, testing::ValuesIn(kKnownAnswers));

TEST(DesKey, ParityBitsTakeNoPart)
{
    // Flipping the low bit of every key byte, the DES parity bit, must leave the output unchanged.
    DesKey flipped = kDocumentKey;
    for (auto &byte : flipped)
        byte ^= 0x01;
    const Bytes plain = randomBytes(64, 1);
    EXPECT_EQ(runMydes(kDocumentKey, plain, 0), runMydes(flipped, plain, 0));
}

// --- Engines against nettle -------------------------------------------------

class DesEngineTest : public testing::TestWithParam<DesEngine>
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp skips the test body, so an engine the processor cannot run is listed
        // as skipped instead of failing.
        if (!desEngineAvailable(GetParam()))
            GTEST_SKIP() << desEngineName(GetParam()) << " does not run on this processor";
    }
};

TEST_P(DesEngineTest, MatchesNettleForBatchBoundaries)
{
    // Around the batch sizes (64 and 256 blocks) and well past them.
    const std::size_t blockCounts[] = {1, 63, 64, 65, 255, 256, 257, 511, 1000, 4096 + 17};
    // The seed advances twice per count, so every key and every plain text comes from a different
    // seed.
    std::uint32_t seed = 100;
    for (std::size_t blocks : blockCounts) {
        SCOPED_TRACE(blocks);
        const DesKey key = randomKey(seed++);
        const Bytes plain = randomBytes(8 * blocks, seed++);
        DesKeySchedule ctx;
        setDesKey(&ctx, key.data());

        Bytes cipher(plain.size());
        desCryptBlocksWith(GetParam(), ctx, 0, plain.data(), cipher.data(), blocks);
        // nettleCipher over a whole number of blocks is plain DES-ECB, so this checks the engine
        // block by block.
        ASSERT_EQ(cipher, nettleCipher(key, plain, true));

        // Deciphering in place gives the plain text back.
        desCryptBlocksWith(GetParam(), ctx, 1, cipher.data(), cipher.data(), blocks);
        ASSERT_EQ(cipher, plain);
    }
}

INSTANTIATE_TEST_SUITE_P(AllEngines, DesEngineTest,
                         testing::Values(DesEngine::Table, DesEngine::Bitslice64,
                                         DesEngine::BitsliceAvx2),
                         [](const testing::TestParamInfo<DesEngine> &info) {
                             // GoogleTest parameter names may hold only letters, digits and
                             // underscores, so hyphens in engine names become underscores.
                             std::string name = desEngineName(info.param);
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// --- The whole-buffer operation ----------------------------------------------

class MydesLength : public testing::TestWithParam<std::int32_t>
{
};

TEST_P(MydesLength, MatchesNettleAndRoundTrips)
{
    const std::int32_t length = GetParam();
    // Seeding with the length gives each length its own data.
    const Bytes plain = randomBytes(std::size_t(length), std::uint32_t(length));

    Bytes cipher(plain.size());
    // encipherBuffer must equal the ECB-plus-inverted-tail form exactly, tail included.
    encipherBuffer(plain.data(), cipher.data(), length, kDocumentKey);
    ASSERT_EQ(cipher, nettleCipher(kDocumentKey, plain, true));

    Bytes deciphered(plain.size());
    decipherBuffer(cipher.data(), deciphered.data(), length, kDocumentKey);
    ASSERT_EQ(deciphered, plain);
    // The cipher text read as plain text deciphers as nettle does.
    ASSERT_EQ(runMydes(kDocumentKey, plain, 1), nettleCipher(kDocumentKey, plain, false));

    // In place, both ways.
    Bytes buffer = plain;
    encipherBuffer(buffer.data(), buffer.data(), length, kDocumentKey);
    ASSERT_EQ(buffer, cipher);
    decipherBuffer(buffer.data(), buffer.data(), length, kDocumentKey);
    ASSERT_EQ(buffer, plain);
}

// Short lengths with every tail size, the lengths where the bitsliced
// batches start, and buffers past 1 MiB that are split between two threads.
INSTANTIATE_TEST_SUITE_P(Lengths, MydesLength,
                         testing::Values(1, 5, 7, 8, 9, 13, 16, 63, 100, 511, 512, 2048 + 3,
                                         65536 + 3, (1 << 20) - 1, 1 << 20, (1 << 20) + 8 + 1,
                                         3 * (1 << 20) + 5, 5 * (1 << 20) + 8 * 99 + 7));

TEST(Mydes, WritesExactlyLengthBytes)
{
    const Bytes plain = randomBytes(40, 7);
    // Zero, negative and INT_MIN lengths must write nothing; 5, 13 and 24 must write exactly that
    // many bytes of the 40-byte buffer.
    for (std::int32_t length : {0, -1, -8, INT_MIN, 5, 13, 24}) {
        SCOPED_TRACE(length);
        for (int mode : {0, 1}) {
            // Filling the output with 0xa5 first makes any byte written past the length show up in
            // the all_of check below.
            Bytes output(plain.size(), 0xa5);
            desCryptBuffer(plain.data(), output.data(), length, mode, kDocumentKey);
            // Negative lengths clamp to zero expected bytes.
            const std::size_t written = std::size_t(std::max(length, 0));
            const Bytes expected = nettleCipher(
                kDocumentKey, Bytes(plain.begin(), plain.begin() + long(written)), mode == 0);
            // Compares only the written bytes; for length 0 expected is empty and std::equal holds
            // trivially.
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), output.begin()));
            EXPECT_TRUE(std::all_of(output.begin() + long(written), output.end(),
                                    [](std::uint8_t byte) { return byte == 0xa5; }));
        }
    }
}

TEST(Mydes, TailIsInvertedAloneInBothModes)
{
    // Thirteen bytes: one whole block and a five-byte tail.
    const Bytes plain = fromHex("0123456789abcdef4142434445");
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        // Five bytes: no block, just the inverted bytes.
        Bytes five(5);
        desCryptBuffer(plain.data(), five.data(), 5, mode, kDocumentKey);
        // Each byte is only inverted, whatever the mode: 0x01 becomes 0xfe, 0x23 becomes 0xdc, and
        // so on.
        EXPECT_EQ(five, fromHex("fedcba9876"));

        // Thirteen bytes: one DES block, then the last five inverted.
        Bytes thirteen(13);
        desCryptBuffer(plain.data(), thirteen.data(), 13, mode, kDocumentKey);
        Bytes block(8);
        DesKeySchedule ctx;
        setDesKey(&ctx, kDocumentKey.data());
        desCryptBlock(&ctx, plain.data(), block.data(), mode);
        EXPECT_TRUE(std::equal(block.begin(), block.end(), thirteen.begin()));
        // The tail 41 42 43 44 45 inverts to be bd bc bb ba, untouched by the block before it.
        EXPECT_EQ(Bytes(thirteen.begin() + 8, thirteen.end()), fromHex("bebdbcbbba"));
    }
}

TEST(Mydes, IdenticalBlocksEncipherIdentically)
{
    // Large enough for the threads, so the blocks are spread over both.
    const Bytes block = fromHex("50454c4b2d454342");
    // 300000 blocks make 2,400,000 bytes, past the 1 MiB size at which the buffer is split between
    // two threads.
    Bytes plain;
    for (int i = 0; i < 300000; ++i)
        plain.insert(plain.end(), block.begin(), block.end());
    const Bytes cipher = runMydes(kDocumentKey, plain, 0);
    // ECB has no chaining, so every block must equal the first one wherever the threads divided
    // the work.
    for (std::size_t i = 8; i < cipher.size(); i += 8)
        ASSERT_TRUE(std::equal(cipher.begin(), cipher.begin() + 8, cipher.begin() + long(i)))
            << "block " << i / 8;
    // Checks that the output is not the input itself, so an operation that only copied would not
    // pass the equal-blocks test.
    EXPECT_NE(Bytes(cipher.begin(), cipher.begin() + 8), block);
}

} // namespace
