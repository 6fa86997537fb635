#pragma once
// Advances the tweens of one world by its frame time, in FrameStage::Tweens
// (after the per-frame steps and the sequences). Tweens step in the order
// they were requested, so of two tweens writing the same value the newer one
// decides the result.
//
// A tween whose target was destroyed (or asked to be) is dropped silently.
// Completion actions may start and kill tweens, on the same target too.

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/WorldSystem.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenHandle.h"

namespace hush {

class TweenSystem : public WorldSystem {
 public:
  TweenSystem() = default;
  explicit TweenSystem(World& world) : world_(&world) {}
  ~TweenSystem() override;

  // The world's tween system; one is added if the world has none yet.
  static TweenSystem& of(World& world);

  bool runsIn(FrameStage stage) const override { return stage == FrameStage::Tweens; }
  void run(FrameStage stage, World& world) override;

  // Takes the tween into the world; target is its identity for the
  // operations below (null for none).
  TweenHandle add(std::shared_ptr<Tween> tween, Object* target);

  // Stops the target's tweens where they are, or, with complete, jumps them
  // to their end values first (running their completions if asked).
  // Returns how many were stopped.
  int kill(const Object* target, bool complete = false, bool runCompletions = false);
  // Jumps the target's tweens to their end values and ends them.
  int complete(const Object* target, bool runCompletions = true);
  bool isTweening(const Object* target) const;
  void killAll();

  // Tweens that are active (stepping, delayed, or waiting for their first
  // step).
  std::size_t count() const;

 private:
  friend class TweenHandle;
  void kill(Tween& t);
  void complete(Tween& t, bool runCompletion);
  void finish(Tween& t);
  std::uint64_t frame() const;

  World* world_ = nullptr;
  std::vector<std::shared_ptr<Tween>> active_;
  std::vector<std::shared_ptr<Tween>> incoming_;
  std::vector<std::function<void()>> queuedCompletions_;
  bool stepping_ = false;
};

}  // namespace hush
