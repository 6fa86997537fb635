#include "engine/render/FrameCost.h"

#include <algorithm>

namespace hush::render {

void FrameCost::submitted(Clock::time_point t) {
  draw_ = seconds(t - drawStart_);
  submittedAt_ = t;
  seenUnfinished_ = false;
}

float FrameCost::done(Clock::time_point t) const {
  const float gpu = seenUnfinished_ ? seconds(t - submittedAt_) : 0.0f;
  return draw_ + std::max(update_, gpu);
}

}  // namespace hush::render
