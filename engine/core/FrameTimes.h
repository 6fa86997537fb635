#pragma once

#include <cstddef>
#include <vector>

namespace hush {

// The wall time of each frame of a measured run, for what a mean frame rate
// hides: whether the frames hold their budget, and the longest hitch.
class FrameTimes {
 public:
  void reserve(std::size_t frames) { seconds_.reserve(frames); }
  void add(double seconds) { seconds_.push_back(seconds); }
  std::size_t count() const { return seconds_.size(); }

  // The time that the given share of frames (0 to 1) keep within: the
  // nearest-rank percentile. 0 when nothing was recorded.
  double within(double share) const;
  double longest() const;

 private:
  std::vector<double> seconds_;
};

}  // namespace hush
