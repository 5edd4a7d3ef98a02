#pragma once

namespace vellaro {

// Opening a large compilation makes hundreds of thousands of small allocations, and on Linux
// every first touch of a 4 KiB heap page costs a page fault; that was a third of the time of a
// build or a convert. Where the system gives transparent huge pages only on request, glibc asks
// for them for its heap when its tunable says so, and it reads tunables only at start. So the
// program, first thing in main, starts itself once more with the tunable added. Elsewhere, or
// when anything fails, it returns and the program runs as it is.
//
// The restart loads every library a second time (20 ms for vellaro-cli, several times that for
// the window), which only a large compilation pays back: the program restarts only when one of
// its arguments names a file of at least LargeInputBytes.
void RestartWithHugePageHeap(char** argv);

inline constexpr long long LargeInputBytes = 8LL << 20;

} // namespace vellaro
