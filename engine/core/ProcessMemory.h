#pragma once

namespace hush {

// Sets the C library's allocator for a program whose peak resident memory
// counts: the software renderer's threads and its shader compiler each
// grow an arena of their own, and memory freed at the top of a heap stays
// resident up to glibc's moving threshold (which climbs to 32 MB once large
// blocks come and go). Call before the program starts its threads. A no-op
// where the allocator is not glibc's.
void tuneAllocatorForPeakMemory();

}  // namespace hush
