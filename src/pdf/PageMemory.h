// MuPDF's allocations and locks as the documents use them: each page's
// work (a render, a text extraction) runs under a PageMemory on its thread,
// which bounds what that work may allocate and ends it at its next
// allocation once its cookie is aborted. Work that MuPDF keeps busy in a
// pathological page so gives its memory back promptly, and no page may take
// gigabytes. Internal to src/pdf.
#pragma once

#include <cstddef>

extern "C" {
#include <mupdf/fitz.h>
}

// What one page's work may have allocated at any time: 1 GiB unless set.
void setPageMemoryLimit(std::size_t bytes);

// The allocator and locks of the process-wide MuPDF context.
fz_alloc_context *pageMemoryAllocator();
fz_locks_context *pageMemoryLocks();

// Whether the work a cookie belongs to was told to stop.
inline bool isCookieAborted(const fz_cookie *cookie)
{
    return cookie && __atomic_load_n(&cookie->abort, __ATOMIC_RELAXED) != 0;
}

// Bounds the calling thread's MuPDF allocations while it lives.
class PageMemory
{
public:
    explicit PageMemory(const fz_cookie *cookie);
    ~PageMemory();
    PageMemory(const PageMemory &) = delete;
    PageMemory &operator=(const PageMemory &) = delete;
};
