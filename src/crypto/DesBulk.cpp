#include "crypto/DesBulk.h"

#include "crypto/DesBitslice.h"
#include "platform/Background.h"

namespace
{

// From this size on a buffer is shared between the cores; below it the cost
// of starting a thread is no longer small beside the work.
constexpr std::size_t kThreadedBytes = std::size_t(1) << 20;

// The splits between the parts fall on multiples of the largest batch, so
// that every part runs whole batches.
constexpr std::size_t kSplitBlocks = 256;

bool processorHasAvx2()
{
#ifdef PELK_DES_AVX2
    static const bool hasAvx2 = __builtin_cpu_supports("avx2");
    return hasAvx2;
#else
    return false;
#endif
}

void cryptByTable(const DesKeySchedule &ctx, int mode, const std::uint8_t *src, std::uint8_t *dst,
                  std::size_t blocks)
{
    for (std::size_t i = 0; i < blocks; ++i)
        desCryptBlock(&ctx, src + 8 * i, dst + 8 * i, mode);
}

// The whole batches with the bitsliced engine; returns the blocks done.
std::size_t cryptByBitslice(DesEngine engine, const std::uint32_t *subkeys, const std::uint8_t *src,
                            std::uint8_t *dst, std::size_t blocks)
{
#ifdef PELK_DES_AVX2
    if (engine == DesEngine::BitsliceAvx2)
        return desBitsliceAvx2(subkeys, src, dst, blocks);
#endif
    if (engine == DesEngine::Bitslice64)
        return desBitslice64(subkeys, src, dst, blocks);
    return 0;
}

} // namespace

std::size_t desBitslice64(const std::uint32_t *subkeys, const std::uint8_t *src, std::uint8_t *dst,
                          std::size_t blocks)
{
    return bitslice::cryptBlocks<std::uint64_t>(subkeys, src, dst, blocks);
}

DesEngine desFastestEngine()
{
    return processorHasAvx2() ? DesEngine::BitsliceAvx2 : DesEngine::Bitslice64;
}

bool desEngineAvailable(DesEngine engine)
{
    return engine != DesEngine::BitsliceAvx2 || processorHasAvx2();
}

const char *desEngineName(DesEngine engine)
{
    switch (engine) {
    case DesEngine::Table:
        return "table";
    case DesEngine::Bitslice64:
        return "bitslice64";
    case DesEngine::BitsliceAvx2:
        return "bitslice-avx2";
    }
    return "?";
}

void desCryptBlocksWith(DesEngine engine, const DesKeySchedule &ctx, int mode, const std::uint8_t *src,
                        std::uint8_t *dst, std::size_t blocks)
{
    if (!desEngineAvailable(engine))
        engine = desFastestEngine();
    const std::uint32_t *subkeys = mode == 0 ? ctx.ekeys : ctx.dkeys;
    const std::size_t done = cryptByBitslice(engine, subkeys, src, dst, blocks);
    cryptByTable(ctx, mode, src + 8 * done, dst + 8 * done, blocks - done);
}

void desCryptBlocks(const DesKeySchedule &ctx, int mode, const std::uint8_t *src, std::uint8_t *dst,
                    std::size_t blocks)
{
    const DesEngine engine = desFastestEngine();
    if (blocks * 8 < kThreadedBytes) {
        desCryptBlocksWith(engine, ctx, mode, src, dst, blocks);
        return;
    }

    // Parts of whole batches; the last one also takes the blocks after the
    // last whole batch.
    const std::size_t batches = blocks / kSplitBlocks;
    background::parallelFor(
        qint64(batches), background::parallelParts(), [&](qint64 begin, qint64 end) {
            const std::size_t first = std::size_t(begin) * kSplitBlocks;
            const std::size_t last =
                std::size_t(end) == batches ? blocks : std::size_t(end) * kSplitBlocks;
            desCryptBlocksWith(engine, ctx, mode, src + 8 * first, dst + 8 * first, last - first);
        });
}
