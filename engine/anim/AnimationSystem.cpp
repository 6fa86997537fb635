/*
 * Keeps the list of enabled machines and advances each by the frame's delta time. Machines add and
 * remove themselves as they are enabled and disabled.
 */
#include "engine/anim/AnimationSystem.h"

#include <algorithm>

#include "engine/anim/AnimationStateMachine.h"
#include "engine/core/SystemInstallers.h"
#include "engine/core/World.h"

namespace hush {

void AnimationSystem::run(FrameStage, World& world) {
  // The loop walks a copy of the list and looks each pointer up in the live one before using it,
  // so a machine removed earlier in the pass is skipped.
  const float dt = world.time().deltaTime;
  // A machine may switch itself off while it advances.
  for (AnimationStateMachine* m : std::vector(machines_))
    if (std::find(machines_.begin(), machines_.end(), m) != machines_.end()) m->advance(dt);
}

void AnimationSystem::add(AnimationStateMachine& m) {
  if (std::find(machines_.begin(), machines_.end(), &m) == machines_.end()) machines_.push_back(&m);
}

void AnimationSystem::remove(AnimationStateMachine& m) {
  machines_.erase(std::remove(machines_.begin(), machines_.end(), &m), machines_.end());
}

HUSH_INSTALL_SYSTEMS(installAnimation, 300) { world.addSystem<AnimationSystem>(); }

}  // namespace hush
