#pragma once
// What a frame costs while frames overlap: the main thread updates the next
// frame, and makes those of its draw calls that do not touch the window,
// while the GPU (or the software rasteriser's threads) works on this one.
// The cost is the longer of the main thread's part (update and draw calls)
// and the GPU's, the time from when the GPU could start on the frame (the
// frame before seen done, or the frame's first call) to when it was seen
// done. Waits for the frame-rate cap or the display are not cost, and
// nothing here waits for the GPU: it is told what was seen.

#include <chrono>

namespace hush::render {

class FrameCost {
 public:
  using Clock = std::chrono::steady_clock;

  void updateBegan(Clock::time_point t) { updateStart_ = t; }
  // The update is over when the frame's draw calls are about to be made.
  void updateEnded(Clock::time_point t) { update_ = seconds(t - updateStart_); }
  void drawBegan(Clock::time_point t) {
    drawStart_ = t;
    waited_ = false;
  }
  // The frame before is waited for and shown from within this frame's draw
  // calls, once those that do not draw into the window are made: the wait is
  // no part of this frame's cost, and the GPU starts on this frame's calls
  // made so far once it ends.
  void waitBegan(Clock::time_point t) {
    ahead_ = seconds(t - drawStart_);
    waited_ = true;
  }
  void waitEnded(Clock::time_point t) { resumedAt_ = t; }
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

  Clock::time_point updateStart_{}, drawStart_{}, resumedAt_{}, gpuFrom_{};
  float update_ = 0.0f, draw_ = 0.0f, ahead_ = 0.0f;
  bool seenUnfinished_ = false, waited_ = false;
};

}  // namespace hush::render
