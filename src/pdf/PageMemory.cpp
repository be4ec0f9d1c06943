#include "pdf/PageMemory.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <mutex>

namespace
{

// The page work running on this thread, if any. Only this thread reads or
// writes it; the cookie's abort flag is set from other threads.
struct Budget {
    const fz_cookie *cookie = nullptr;
    std::size_t limit = 0;
    std::size_t allocated = 0;
};

std::atomic<std::size_t> g_memoryLimit{std::size_t(1) << 30};
thread_local Budget t_budget;
thread_local bool t_bounded = false;

// The MuPDF locks this thread holds, one bit each.
thread_local unsigned t_locksHeld = 0;

// A refused allocation makes MuPDF drop items of its store (fonts among
// them), which takes its font lock. That is safe only when this thread
// holds no lock but the allocation lock MuPDF takes around every
// allocation; inside the font or glyph cache code an allocation is never
// refused.
bool mayRefuse()
{
    return (t_locksHeld & ~(1u << FZ_LOCK_ALLOC)) == 0;
}

// Whether the running page work may have `more` bytes now.
bool admits(std::size_t more)
{
    if (!t_bounded || !mayRefuse())
        return true;
    Budget *budget = &t_budget;
    if (isCookieAborted(budget->cookie))
        return false;
    return more <= budget->limit - std::min(budget->allocated, budget->limit);
}

void count(void *block, bool added)
{
    if (!t_bounded || !block)
        return;
    Budget *budget = &t_budget;
    const std::size_t size = malloc_usable_size(block);
    if (added)
        budget->allocated += size;
    else // blocks of other threads, freed here, are not counted below zero
        budget->allocated -= std::min(size, budget->allocated);
}

void *allocate(void *, size_t size)
{
    if (!admits(size))
        return nullptr;
    void *block = std::malloc(size);
    count(block, true);
    return block;
}

void *reallocate(void *, void *old, size_t size)
{
    const std::size_t before = old ? malloc_usable_size(old) : 0;
    if (size > before && !admits(size - before))
        return nullptr;
    count(old, false);
    void *block = std::realloc(old, size);
    count(block ? block : old, true);
    return block;
}

void release(void *, void *block)
{
    count(block, false);
    std::free(block);
}

void lockMutex(void *user, int lock)
{
    static_cast<std::mutex *>(user)[lock].lock();
    t_locksHeld |= 1u << lock;
}

void unlockMutex(void *user, int lock)
{
    t_locksHeld &= ~(1u << lock);
    static_cast<std::mutex *>(user)[lock].unlock();
}

} // namespace

fz_alloc_context *pageMemoryAllocator()
{
    static fz_alloc_context alloc{nullptr, allocate, reallocate, release};
    return &alloc;
}

fz_locks_context *pageMemoryLocks()
{
    static fz_locks_context locks{new std::mutex[FZ_LOCK_MAX], lockMutex, unlockMutex};
    return &locks;
}

void setPageMemoryLimit(std::size_t bytes)
{
    g_memoryLimit = bytes;
}

PageMemory::PageMemory(const fz_cookie *cookie)
{
    t_budget = Budget{cookie, g_memoryLimit, 0};
    t_bounded = true;
}

PageMemory::~PageMemory()
{
    t_bounded = false;
}
