#pragma once
// Fresh memory for the large blocks of a read (the cells of a sheet, the shared strings).
#include <cstddef>
#include <cstdint>

#include <sys/mman.h>

namespace Xls {

// Touching fresh memory page by page is slow, the more so in a virtual machine where each first touch is a trap:
// a block of 4 MiB and more is asked for in large pages where the system has them, and, when the caller expects to
// fill most of it (`filled`), its pages are made present in one call. Both are hints: where the system refuses them,
// the block fills page by page as before.
inline void preparePages(void *block, size_t bytes, bool filled)
{
    constexpr size_t Page = 4096;
    if (bytes < (size_t(4) << 20))
        return;
    const uintptr_t first = (uintptr_t(block) + Page - 1) & ~uintptr_t(Page - 1);
    const uintptr_t end = (uintptr_t(block) + bytes) & ~uintptr_t(Page - 1);
    if (end <= first)
        return;
    void *const start = reinterpret_cast<void *>(first);
    ::madvise(start, end - first, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    if (filled)
        ::madvise(start, end - first, MADV_POPULATE_WRITE);
#endif
}

} // namespace Xls
