#pragma once
// One running tween: a duration, an easing curve, an optional delay, loops
// and a completion action, driven by the TweenSystem of its world. Concrete
// kinds (transform, value, text, shake) say how progress becomes a value.
//
// Timing: a tween requested in frame N takes its first step in frame N+1, so
// its completion never runs in the frame of the request; a zero-duration
// tween writes its end value at that first step. Its start value is read at
// its first step after the delay, so tweens queued one after another on the
// same value (set to 0 at once, then grow to 1) chain as written.

#include <cstdint>
#include <functional>

#include "engine/core/Object.h"
#include "engine/tween/Ease.h"

namespace hush {

class World;
class TweenSystem;

enum class LoopType {
  Restart,  // every loop runs start to end again (relative tweens add up)
  Yoyo,     // odd loops run backwards
};

class Tween {
 public:
  Tween() = default;
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;
  virtual ~Tween() = default;

  // Settings; read when the tween takes its steps, so set them right after
  // creating it.
  float duration = 0.0f;
  float delay = 0.0f;
  Ease ease = kDefaultEase;
  int loops = 1;  // -1 loops for ever
  LoopType loopType = LoopType::Restart;
  std::function<void()> onComplete;

  // The identity that kill / complete / isTweening look for; may be null.
  Object* target() const { return target_.get(); }
  // Neither finished nor killed (a tween waiting for its first step or in
  // its delay is active).
  bool active() const { return !done_; }
  World& world() const { return *world_; }
  bool hasWorld() const { return world_ != nullptr; }

 protected:
  // Reads the start value; runs once, at the first step after the delay.
  virtual void begin() {}
  // Writes the value for eased progress e: 0 is the start, 1 the end.
  virtual void apply(float e) = 0;
  // A Restart loop begins again. Relative tweens keep what they added.
  virtual void restartLoop() {}

 private:
  friend class TweenSystem;
  friend class TweenHandle;

  enum class TargetKind : std::uint8_t { None, SceneObject, Component, Other };

  bool targetGone() const;
  // Moves time forward; returns true when the last loop ended.
  bool advance(float dt);
  // Jumps to the end of the last loop (or of the current one when looping
  // for ever).
  void jumpToEnd();
  void applyAt(float linear);

  TweenSystem* system_ = nullptr;
  World* world_ = nullptr;
  Ref<Object> target_;
  TargetKind targetKind_ = TargetKind::None;
  std::uint64_t requestFrame_ = 0;
  float delayLeft_ = 0.0f;
  float elapsed_ = 0.0f;  // within the current loop
  int loop_ = 0;
  bool begun_ = false;
  bool done_ = false;
  bool completionQueued_ = false;
};

}  // namespace hush
