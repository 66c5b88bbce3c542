#include "ProcessHeap.h"

#ifdef Q_OS_LINUX
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#endif

namespace {

#ifdef Q_OS_LINUX
constexpr std::size_t MiB = std::size_t(1) << 20;
constexpr std::size_t HugePage = 2 * MiB;
// Room set aside at the heap's top at start: address space only; memory is taken as it is touched.
constexpr std::size_t Reserve = 256 * MiB;
// Blocks up to this size come from the heap (the allocator's upper limit for the setting).
constexpr int MapThreshold = int(32 * MiB);
// Free memory at the heap's top is given back to the system beyond this: more than the reserve, since a heap
// given back grows again without the advice.
constexpr int TrimThreshold = int(Reserve + 64 * MiB);
// Each later growth of the heap takes at least this much more.
constexpr int TopPad = int(16 * MiB);

std::atomic<bool> prepared{false};

// Grows the heap by the reserve and advises the grown part for huge pages.
void growByReserve()
{
    // The heap grows by the reserve: one block asked for with that much padding makes the heap extend.
    mallopt(M_TOP_PAD, int(Reserve));
    const auto before = reinterpret_cast<std::uintptr_t>(sbrk(0));
    // Held in a volatile so that the compiler keeps the allocation and its release.
    void *volatile probe = std::malloc(16 * MiB);
    const auto after = reinterpret_cast<std::uintptr_t>(sbrk(0));
    std::free(probe);
    mallopt(M_TOP_PAD, TopPad);
    // The grown part, from its first huge-page boundary on. When the heap could not grow in place (after is
    // not past before) nothing is advised.
    const std::uintptr_t start = (before + HugePage - 1) & ~std::uintptr_t(HugePage - 1);
    if (before != std::uintptr_t(-1) && after > start)
        madvise(reinterpret_cast<void *>(start), after - start, MADV_HUGEPAGE);
}
#endif

} // namespace

void prepareProcessHeap()
{
#ifdef Q_OS_LINUX
    if (prepared.exchange(true))
        return;
    // Fixed thresholds (the allocator otherwise raises its mapping threshold as blocks are freed, and trims
    // the heap's top whenever 128 KiB lie free there).
    mallopt(M_MMAP_THRESHOLD, MapThreshold);
    mallopt(M_TRIM_THRESHOLD, TrimThreshold);
    // One heap for every thread: a workbook read on one thread and freed once its table is filled leaves memory
    // that the next task on the loader's thread (an export) takes up, instead of touching fresh pages in a heap
    // of that thread's own. The program's threads mostly take turns, so they seldom wait for each other here.
    mallopt(M_ARENA_MAX, 1);
    growByReserve();
#endif
}

void releaseFreeHeap()
{
#ifdef Q_OS_LINUX
    // The free blocks between those in use give back their whole pages; the top stays the heap's, up to the line
    // the heap itself trims at, so that the reserve keeps its advice.
    malloc_trim(std::size_t(TrimThreshold));
    if (!prepared.load())
        return;
    // The top's pages touched before are given back too: taken as blocks of the heap's own (so that no other
    // thread can be handed them meanwhile), cleared of their pages, and freed again.
    constexpr std::size_t Least = MiB;
    constexpr std::size_t Piece = std::size_t(MapThreshold) - MiB; // still cut from the heap
    const std::uintptr_t page = std::uintptr_t(getpagesize());
    void *taken[16];
    int count = 0;
    const std::size_t top = mallinfo2().keepcost;
    std::size_t left = top > 2 * Least ? top - Least : 0;
    while (count < 16 && left >= Least) {
        const std::size_t size = std::min(left, Piece);
        void *block = std::malloc(size);
        if (!block)
            break;
        taken[count++] = block;
        left -= size;
        const auto from = (reinterpret_cast<std::uintptr_t>(block) + page - 1) & ~(page - 1);
        const auto to = (reinterpret_cast<std::uintptr_t>(block) + size) & ~(page - 1);
        if (to > from)
            madvise(reinterpret_cast<void *>(from), to - from, MADV_DONTNEED);
    }
    while (count > 0)
        std::free(taken[--count]);
#endif
}
