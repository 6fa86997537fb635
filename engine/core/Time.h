#pragma once

#include <cstdint>

namespace hush {

// The world's clock. Game time advances by the frame time at the start of
// each frame; headless runs use a fixed frame time so a run is repeatable.
struct Time {
  double time = 0.0;              // game time in seconds since start
  float deltaTime = 0.0f;         // length of the current frame
  std::uint64_t frame = 0;        // frames begun so far (the current frame's number)
  double fixedTime = 0.0;         // game time reached by the fixed steps
  float fixedDeltaTime = 0.02f;   // length of one physics step
  bool inFixedStep = false;       // deltaTime reads fixedDeltaTime while true
  double realTimeSinceStart = 0.0;
};

}  // namespace hush
