/*
 * Settles a frame's cost from the times noted: submitted() fixes the draw time and the GPU's
 * start, which done() then weighs against each other.
 */
#include "engine/render/FrameCost.h"

#include <algorithm>

namespace hush::render {

void FrameCost::submitted(Clock::time_point t) {
  // With a wait, only the stretches before and after it count.
  draw_ = waited_ ? ahead_ + seconds(t - resumedAt_) : seconds(t - drawStart_);
  gpuFrom_ = waited_ ? resumedAt_ : drawStart_;
  seenUnfinished_ = false;
}

float FrameCost::done(Clock::time_point t) const {
  const float main = update_ + draw_;
  return seenUnfinished_ ? std::max(main, seconds(t - gpuFrom_)) : main;
}

}  // namespace hush::render
