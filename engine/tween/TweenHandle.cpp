/*
 * Lets callers steer a tween without owning it. Each call locks the weak reference first, and does
 * nothing if the tween is gone; setters still return the handle, so chains carry on. Ending a
 * tween goes through its system.
 */
#include "engine/tween/TweenHandle.h"

#include "engine/tween/TweenSystem.h"

namespace hush {

// The lock ends on return, so the pointer is good only while something else owns the tween.
Tween* TweenHandle::get() const {
  auto t = tween_.lock();
  return t ? t.get() : nullptr;
}

bool TweenHandle::isActive() const {
  auto t = tween_.lock();
  return t && t->active();
}

void TweenHandle::kill() {
  auto t = tween_.lock();
  if (t && t->active() && t->system_) t->system_->kill(*t);
}

void TweenHandle::complete(bool runCompletion) {
  auto t = tween_.lock();
  if (t && t->active() && t->system_) t->system_->complete(*t, runCompletion);
}

TweenHandle& TweenHandle::setEase(Ease curve) {
  if (auto t = tween_.lock()) t->ease = curve;
  return *this;
}

TweenHandle& TweenHandle::setDelay(float seconds) {
  if (auto t = tween_.lock()) t->delay = seconds;
  return *this;
}

TweenHandle& TweenHandle::setLoops(int loops, LoopType type) {
  if (auto t = tween_.lock()) {
    // Zero becomes one run; negative counts pass through.
    t->loops = loops == 0 ? 1 : loops;
    t->loopType = type;
  }
  return *this;
}

TweenHandle& TweenHandle::onComplete(std::function<void()> action) {
  if (auto t = tween_.lock()) t->onComplete = std::move(action);
  return *this;
}

}  // namespace hush
