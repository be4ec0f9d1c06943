// Deciphering 64 MiB: decipherBuffer as the reader runs it, the engines underneath it
// on one thread, and OpenSSL's DES-ECB for comparison, all in one run.
//
//   build/bench/bench_des
#include "crypto/Des.h"
#include "crypto/DesBulk.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace
{

// 64 << 20 is 67,108,864 bytes, a multiple of the 8-byte DES block, so input.size() / 8 gives
// 8,388,608 whole blocks with nothing left over.
constexpr std::int32_t kBytes = 64 << 20;
const DesKey kKey = {0x5c, 0x19, 0xe0, 0x7a, 0x33, 0xb4, 0xd2, 0x8f};

const std::vector<std::uint8_t> &cipherText()
{
    // The static lambda runs once, on the first call, with a fixed seed, so every benchmark reads
    // the same bytes and the generation time stays out of the timed loops.
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> data(kBytes);
        std::mt19937 generator(42);
        for (auto &byte : data)
            byte = std::uint8_t(generator());
        return data;
    }();
    return bytes;
}

void BM_decipherBuffer(benchmark::State &state)
{
    const auto &input = cipherText();
    std::vector<std::uint8_t> output(input.size());
    for (auto _ : state) {
        decipherBuffer(input.data(), output.data(), kBytes, kKey);
        // DoNotOptimize keeps the compiler from dropping work whose output is never read.
        benchmark::DoNotOptimize(output.data());
    }
    // Lets the library report throughput in bytes per second beside the time.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kBytes);
}

// One engine on the calling thread.
void BM_engine(benchmark::State &state, DesEngine engine)
{
    // The benchmark is skipped with an error, not failed, so the other engines still run on
    // processors without this one.
    if (!desEngineAvailable(engine)) {
        state.SkipWithError("engine not supported by this processor");
        return;
    }
    const auto &input = cipherText();
    std::vector<std::uint8_t> output(input.size());
    DesKeySchedule ctx;
    setDesKey(&ctx, kKey.data());
    for (auto _ : state) {
        desCryptBlocksWith(engine, ctx, 1, input.data(), output.data(), input.size() / 8);
        benchmark::DoNotOptimize(output.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kBytes);
}

void BM_openssl_des_ecb(benchmark::State &state)
{
    // DES-ECB is in OpenSSL's legacy provider, and loading any provider by hand stops the default
    // one from loading by itself, so both are loaded.
    OSSL_PROVIDER *legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    OSSL_PROVIDER *standard = OSSL_PROVIDER_load(nullptr, "default");
    EVP_CIPHER *cipher = EVP_CIPHER_fetch(nullptr, "DES-ECB", nullptr);
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    if (!legacy || !cipher || !ctx ||
        !EVP_DecryptInit_ex2(ctx, cipher, kKey.data(), nullptr, nullptr)) {
        state.SkipWithError("OpenSSL's DES-ECB is not available");
    } else {
        // With padding on, decryption holds back the last block for a final call, and the output
        // would then differ from decipherBuffer's.
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        const auto &input = cipherText();
        std::vector<std::uint8_t> output(input.size());
        for (auto _ : state) {
            int written = 0;
            // ECB keeps no chaining state, so each pass through the same context deciphers the
            // input the same way.
            EVP_DecryptUpdate(ctx, output.data(), &written, input.data(), kBytes);
            benchmark::DoNotOptimize(output.data());
        }
        state.SetBytesProcessed(std::int64_t(state.iterations()) * kBytes);

        // Both must have done the same work.
        std::vector<std::uint8_t> ours(input.size());
        // The check runs after the timed loop, so its cost is not counted.
        decipherBuffer(input.data(), ours.data(), kBytes, kKey);
        if (ours != output)
            state.SkipWithError("decipherBuffer and OpenSSL disagree");
    }
    // This cleanup runs on both the skipped path and the timed path.
    EVP_CIPHER_CTX_free(ctx);
    EVP_CIPHER_free(cipher);
    OSSL_PROVIDER_unload(standard);
    OSSL_PROVIDER_unload(legacy);
}

} // namespace

// UseRealTime times by wall clock, so work done on other threads is counted too.
BENCHMARK(BM_openssl_des_ecb)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_decipherBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();
// BENCHMARK_CAPTURE passes the engine to BM_engine and names the run after its second argument.
BENCHMARK_CAPTURE(BM_engine, bitslice_avx2_1thread, DesEngine::BitsliceAvx2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_engine, bitslice64_1thread, DesEngine::Bitslice64)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_engine, table_1thread, DesEngine::Table)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
