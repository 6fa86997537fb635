#pragma once
// Advances every enabled animation state machine once a frame, after tweens.

#include <vector>

#include "engine/core/WorldSystem.h"

namespace hush {

class AnimationStateMachine;

class AnimationSystem : public WorldSystem {
 public:
  bool runsIn(FrameStage stage) const override { return stage == FrameStage::Animation; }
  void run(FrameStage stage, World& world) override;
  int order() const override { return 100; }  // after navigation agents move

  void add(AnimationStateMachine& machine);
  void remove(AnimationStateMachine& machine);

 private:
  std::vector<AnimationStateMachine*> machines_;
};

}  // namespace hush
