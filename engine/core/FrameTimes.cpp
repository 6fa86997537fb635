#include "engine/core/FrameTimes.h"

#include <algorithm>
#include <cmath>

namespace hush {

double FrameTimes::within(double share) const {
  if (seconds_.empty()) return 0.0;
  std::vector<double> sorted = seconds_;
  // The slack keeps a share that is a whole number of frames (0.99 of 100) from rounding up past it.
  const double rank = std::ceil(std::clamp(share, 0.0, 1.0) * static_cast<double>(sorted.size()) - 1e-9);
  const std::size_t i = static_cast<std::size_t>(std::max(rank, 1.0)) - 1;
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(i), sorted.end());
  return sorted[i];
}

double FrameTimes::longest() const {
  return seconds_.empty() ? 0.0 : *std::max_element(seconds_.begin(), seconds_.end());
}

}  // namespace hush
