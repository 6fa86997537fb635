#pragma once
// What the tween functions return: a weak handle to one tween, to set it up
// and to stop or finish it. Harmless once the tween is over.
//
//   tween::localRotateTo(pivot, {0, -90, 0}, 1.0f).setEase(Ease::OutQuad).onComplete([this] { ... });

#include <functional>
#include <memory>

#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace hush {

class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(std::weak_ptr<Tween> tween) : tween_(std::move(tween)) {}

  bool isActive() const;
  // Stops it where it is; its completion never runs.
  void kill();
  // Jumps to the end value, then runs the completion if asked. A completion
  // never runs in the frame of the tween's request: asked in that frame, it
  // runs at the tween system's next step.
  void complete(bool runCompletion = true);

  TweenHandle& setEase(Ease curve);
  TweenHandle& setDelay(float seconds);
  TweenHandle& setLoops(int loops, LoopType type = LoopType::Restart);
  TweenHandle& onComplete(std::function<void()> action);

  Tween* get() const;

 private:
  std::weak_ptr<Tween> tween_;
};

}  // namespace hush
