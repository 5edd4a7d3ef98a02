#pragma once

#include <cstddef>

namespace vellaro {

// From this size on, a buffer gets pages of its own that ask for huge pages: its first touch
// then costs a few page faults instead of one per 4 KiB. Smaller ones come from the heap. Only
// these buffers ask; the rest of the process keeps the system's choice.
inline constexpr std::size_t LargeAllocationBytes = std::size_t(4) << 20;

// At least bytes of memory aligned for any type; throws std::bad_alloc when there is none.
void* AllocateLarge(std::size_t bytes);
// Gives back what AllocateLarge(bytes) gave, with the same bytes.
void FreeLarge(void* memory, std::size_t bytes) noexcept;

// An allocator for containers that may grow large, such as the records of a table.
template <typename T> struct LargeAllocator {
    using value_type = T;

    LargeAllocator() = default;
    template <typename U> LargeAllocator(const LargeAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) { return static_cast<T*>(AllocateLarge(count * sizeof(T))); }
    void deallocate(T* memory, std::size_t count) noexcept { FreeLarge(memory, count * sizeof(T)); }
    template <typename U> bool operator==(const LargeAllocator<U>&) const noexcept { return true; }
};

} // namespace vellaro
