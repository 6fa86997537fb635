#pragma once
// Engine servers (physics, navigation, audio, rendering, input...) plug into
// the world's frame as systems. The world calls each system for the stages
// it asks for, in the order of design:
//   Input -> FixedStep (per physics step) -> [first-frame and per-frame
//   steps] -> [sequences] -> Tweens -> Animation -> [destruction] ->
//   Audio -> Render

namespace hush {

class World;

enum class FrameStage { Input, FixedStep, Tweens, Animation, Audio, Render };

class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  virtual bool runsIn(FrameStage stage) const = 0;
  virtual void run(FrameStage stage, World& world) = 0;
  // Systems of one stage run in increasing order.
  virtual int order() const { return 0; }
};

}  // namespace hush
