/*
 * Adds the user and system times that getrusage reports for the process, microseconds scaled to
 * seconds.
 */
#include "engine/core/ProcessTime.h"

#include <sys/resource.h>

namespace hush {

double processCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

}  // namespace hush
