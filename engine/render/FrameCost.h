#pragma once
// What a frame costs while frames overlap: the main thread updates the next
// frame while the GPU (or the software rasteriser's threads) works on this
// one, so the cost is the frame's draw calls plus the longer of the update
// and the GPU's work. Waits for the frame-rate cap or the display are not
// cost, and nothing here waits for the GPU: it is told what was seen.

#include <chrono>

namespace hush::render {

class FrameCost {
 public:
  using Clock = std::chrono::steady_clock;

  void updateBegan(Clock::time_point t) { updateStart_ = t; }
  // The update is over when the frame's draw calls are about to be made
  // (a wait for the frame before, if any, still comes between).
  void updateEnded(Clock::time_point t) { update_ = seconds(t - updateStart_); }
  void drawBegan(Clock::time_point t) { drawStart_ = t; }
  // The frame's commands are flushed: the GPU works on them from now.
  void submitted(Clock::time_point t);
  // The submitted frame was seen still at work.
  void seenUnfinished() { seenUnfinished_ = true; }
  // The submitted frame was seen done at t; returns its cost in seconds.
  // Had it been seen at work before, it took until t at most; if not, it
  // was done within the time the main thread spent anyway.
  float done(Clock::time_point t) const;

 private:
  static float seconds(Clock::duration d) { return std::chrono::duration<float>(d).count(); }

  Clock::time_point updateStart_{}, drawStart_{}, submittedAt_{};
  float update_ = 0.0f, draw_ = 0.0f;
  bool seenUnfinished_ = false;
};

}  // namespace hush::render
