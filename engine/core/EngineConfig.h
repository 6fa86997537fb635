#pragma once
// How the program was asked to run, from the command line. Engine modules
// read it when they install their systems into a world.

#include <cstdint>
#include <optional>
#include <string>

namespace hush {

enum class RunMode {
  Windowed,    // a real window, real time, frame rate capped at 60
  Headless,    // no window, no sound device, fixed frame time
  Screenshot,  // offscreen GL context, fixed frame time, last frame to PNG
  Benchmark,   // renders as fast as it can and reports frames per second
};

// How the local advertising service behaves, so tests and demos can play
// every answer a real service may give.
enum class AdsMode {
  Ready,        // adverts load and play to the end
  None,         // no advert is ever available
  Error,        // every request fails with an error
  ClosedEarly,  // adverts load, but each closes itself before the end
};

struct EngineConfig {
  RunMode mode = RunMode::Windowed;
  std::string levelPath;                // folder of the level to play
  int frames = -1;                      // frames to run; -1 runs until quit
  float fixedFrameTime = 1.0f / 60.0f;  // used by every mode but Windowed
  std::optional<std::uint64_t> seed;
  std::string screenshotPath;
  std::string inputScriptPath;  // input events to play into the run
  std::string recordPath;       // record the player's input to this file
  std::string audioOutPath;     // render what the player hears to a WAV file
  std::string digestPath;       // write the world-state digest at the end of the run
  bool touch = false;           // play the phone's touch path on desktop
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  // Fraction of the screen the 3D view is drawn at; 0 lets it adapt to hold
  // 60 frames per second (windows and benchmarks; other runs draw full size).
  float renderScale = 0.0f;
  AdsMode ads = AdsMode::Ready;
  std::string dataDir;  // the stored settings' folder; empty: the environment's

  bool fixedTimeStep() const { return mode != RunMode::Windowed; }
  bool wantsGraphics() const { return mode != RunMode::Headless; }
  bool wantsSoundDevice() const { return mode == RunMode::Windowed; }
};

}  // namespace hush
