#include "engine/core/ProcessMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace hush {

void tuneAllocatorForPeakMemory() {
#if defined(__GLIBC__)
  // Two arenas: the main thread's and one the other threads share. The
  // threads allocate little once running, so they hardly contend.
  mallopt(M_ARENA_MAX, 2);
  // Freed memory above 1 MB at a heap's top goes back to the system; a
  // fixed threshold also keeps large blocks in their own mappings, which
  // return at once when freed.
  mallopt(M_TRIM_THRESHOLD, 1 << 20);
#endif
}

}  // namespace hush
