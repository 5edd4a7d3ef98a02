#include "huge_page_heap.h"

// Included first: it is what defines __GLIBC__.
#include <cstdlib>

#if defined(__linux__) && defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#define VELLARO_HUGE_PAGE_HEAP 1
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <malloc.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <vector>
#endif

namespace vellaro {

#ifdef VELLARO_HUGE_PAGE_HEAP

namespace {

constexpr long long LargeInputBytes = 8LL << 20;
constexpr std::size_t HugePage = std::size_t(2) << 20;
// Blocks this size come from the heap once the mmap threshold is above them.
constexpr std::size_t Block = std::size_t(16) << 20;
constexpr int MmapThreshold = 32 << 20; // glibc's largest
constexpr long long LargestReserve = 1LL << 30;

// "always" needs no request and "never" refuses it; only "madvise" gains from asking.
bool hugePagesOnRequest() {
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    return std::getline(setting, line) && line.find("[madvise]") != std::string::npos;
}

long long largestInput(char** argv) {
    long long largest = 0;
    for (char** argument = argv + 1; *argument; ++argument) {
        struct stat status {};
        if (::stat(*argument, &status) == 0 && S_ISREG(status.st_mode))
            largest = std::max<long long>(largest, status.st_size);
    }
    return largest;
}

// Asks for huge pages over the whole 2 MiB pages inside [begin, begin + size).
void adviseHugePages(void* begin, std::size_t size) {
    const auto first = (reinterpret_cast<std::uintptr_t>(begin) + HugePage - 1) & ~(HugePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(begin) + size) & ~(HugePage - 1);
    if (end > first)
        (void)::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

} // namespace

void PrepareHugePageHeap(char** argv) {
    if (!argv || !argv[0])
        return;
    const long long input = largestInput(argv);
    if (input < LargeInputBytes || !hugePagesOnRequest())
        return;
    // A table takes about as much memory as its file; twice that is room enough, and what is
    // never touched costs nothing.
    const auto reserve = static_cast<std::size_t>(std::min(2 * input, LargestReserve));
    // Medium blocks come from the heap, and the heap keeps what is freed, so the stretch
    // advised here is the one later allocations are carved from.
    if (mallopt(M_MMAP_THRESHOLD, MmapThreshold) == 0 ||
        mallopt(M_TRIM_THRESHOLD, static_cast<int>(std::min<std::size_t>(
                                      reserve + (std::size_t(64) << 20), INT32_MAX))) == 0)
        return;
    std::vector<void*> blocks;
    for (std::size_t taken = 0; taken < reserve; taken += Block) {
        void* block = std::malloc(Block);
        if (!block)
            break;
        blocks.push_back(block);
    }
    // The heap hands them out one after the other; advised as one stretch, no 2 MiB page is lost
    // at the seams. Only addresses are touched: the pages stay unused until the table fills them.
    std::sort(blocks.begin(), blocks.end());
    char* start = nullptr;
    char* end = nullptr;
    for (void* block : blocks) {
        char* const at = static_cast<char*>(block);
        if (start && at >= end && at - end <= 64) {
            end = at + Block;
            continue;
        }
        if (start)
            adviseHugePages(start, static_cast<std::size_t>(end - start));
        start = at;
        end = at + Block;
    }
    if (start)
        adviseHugePages(start, static_cast<std::size_t>(end - start));
    for (void* block : blocks)
        std::free(block);
}

#else

void PrepareHugePageHeap(char**) {}

#endif

} // namespace vellaro
