#pragma once

namespace vellaro {

// Opening a large compilation makes hundreds of thousands of small allocations, and on Linux
// every first touch of a 4 KiB heap page costs a page fault; that was a third of the time of a
// build or a convert. Where the system gives transparent huge pages only on request, glibc asks
// for them for its heap when its tunable says so, and it reads tunables only at start. So the
// program, first thing in main, starts itself once more with the tunable added. Elsewhere, or
// when anything fails, it returns and the program runs as it is.
void RestartWithHugePageHeap(char** argv);

} // namespace vellaro
