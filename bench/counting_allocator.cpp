// operator new and delete that count the heap bytes they hold (live, and the
// most since ResetHeapPeak), for the memory benchmarks. A file of its own:
// inlined into a caller, the compiler takes malloc/free for a mismatch.
#include "counting_allocator.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

// Plain counters: the benchmarks that link this run on one thread.
std::size_t g_live = 0;
std::size_t g_peak = 0;

}  // namespace

std::size_t HeapLive() { return g_live; }
std::size_t HeapPeak() { return g_peak; }
void ResetHeapPeak() { g_peak = g_live; }

void* operator new(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    g_live += malloc_usable_size(p);
    g_peak = std::max(g_peak, g_live);
    return p;
}

void operator delete(void* p) noexcept {
    if (!p) return;
    g_live -= malloc_usable_size(p);
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
