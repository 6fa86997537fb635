#include "engine/render/FrameCost.h"

#include <algorithm>

namespace hush::render {

void FrameCost::submitted(Clock::time_point t) {
  draw_ = waited_ ? ahead_ + seconds(t - resumedAt_) : seconds(t - drawStart_);
  submittedAt_ = t;
  seenUnfinished_ = false;
  ahead_ = 0.0f;
}

float FrameCost::done(Clock::time_point t) const {
  const float gpu = seenUnfinished_ ? seconds(t - submittedAt_) : 0.0f;
  return draw_ + std::max(update_ + ahead_, gpu);
}

}  // namespace hush::render
