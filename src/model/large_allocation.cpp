/*
 * Gives large buffers a mapping of their own that starts on a huge page boundary, and small ones
 * heap memory; where the system offers no MADV_HUGEPAGE, every size comes from the heap. No size
 * is kept with a buffer: FreeLarge works out the route and the mapped length again from bytes,
 * which must therefore be the count that was allocated.
 */
#include "large_allocation.h"

#include <QtGlobal>
#include <new>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace vellaro {

#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
namespace {
constexpr std::size_t HugePageBytes = std::size_t(2) << 20;

std::size_t roundedUp(std::size_t bytes) {
    // Works because HugePageBytes is a power of two: 5 MiB becomes 6 MiB, and 6 MiB stays as it
    // is.
    return (bytes + HugePageBytes - 1) & ~(HugePageBytes - 1);
}
} // namespace

void* AllocateLarge(std::size_t bytes) {
    if (bytes < LargeAllocationBytes)
        return ::operator new(bytes);
    const std::size_t size = roundedUp(bytes);
    // Mapped with a huge page of room to spare, so that the part kept starts on a huge page.
    void* mapped = mmap(nullptr, size + HugePageBytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<quintptr>(mapped);
    // For 5 MiB, size is 6 MiB and 8 MiB are mapped. If they start at 3 MiB, the kept part runs
    // from 4 to 10, and the 1 MiB at either end is unmapped.
    const quintptr aligned = (start + HugePageBytes - 1) & ~quintptr(HugePageBytes - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    const quintptr end = aligned + size;
    if (const quintptr mappedEnd = start + size + HugePageBytes; mappedEnd > end)
        munmap(reinterpret_cast<void*>(end), mappedEnd - end);
    // Only advice: if the kernel declines, the memory works the same with ordinary pages, so the
    // result is not checked.
    madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void FreeLarge(void* memory, std::size_t bytes) noexcept {
    if (!memory)
        return;
    if (bytes < LargeAllocationBytes)
        ::operator delete(memory);
    else
        munmap(memory, roundedUp(bytes));
}
#else
void* AllocateLarge(std::size_t bytes) {
    return ::operator new(bytes);
}

void FreeLarge(void* memory, std::size_t) noexcept {
    ::operator delete(memory);
}
#endif

} // namespace vellaro
