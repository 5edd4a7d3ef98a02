#pragma once

namespace vellaro {

// Opening a large compilation makes hundreds of thousands of small allocations, and on Linux
// every first touch of a 4 KiB heap page costs a page fault; that was a third of the time of a
// build or a convert. Where the system gives transparent huge pages only on request, this asks
// for them for a stretch of the heap before the compilation is read, so that the table is laid
// out in 2 MiB pages. It acts only when an argument names a file of at least 8 MiB (small runs
// gain nothing), and elsewhere, or when anything fails, leaves the heap as it is.
void PrepareHugePageHeap(char** argv);

} // namespace vellaro
