#include "engine/tween/Tween.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace hush {

bool Tween::targetGone() const {
  if (targetKind_ == TargetKind::None) return false;
  Object* o = target_.get();
  if (!o) return true;
  // An object asked to be destroyed lives to the end of the frame; its
  // tweens stop now so no completion acts on a dying object.
  if (targetKind_ == TargetKind::SceneObject) return static_cast<SceneObject*>(o)->destroyed();
  if (targetKind_ == TargetKind::Component) return static_cast<Component*>(o)->destroyed();
  return false;
}

void Tween::applyAt(float linear) {
  const bool backwards = loopType == LoopType::Yoyo && (loop_ % 2) == 1;
  apply(ease::evaluate(ease, backwards ? 1.0f - linear : linear));
}

namespace {
// Frame times such as 1/60 do not add up exactly; a tween of 0.2 s must end
// in the twelfth frame, not the thirteenth.
constexpr float kTimeSlack = 1e-6f;
}  // namespace

bool Tween::advance(float dt) {
  if (!begun_) {
    // The delay counts from the first step; what is left of this frame's
    // time after it goes to the tween.
    elapsed_ += dt;
    if (elapsed_ + kTimeSlack < delay) return false;
    dt = std::max(0.0f, elapsed_ - delay);
    elapsed_ = 0.0f;
    begun_ = true;
    begin();
  }
  if (!(duration > 0.0f)) {
    loop_ = loops > 0 ? loops - 1 : 0;
    applyAt(1.0f);
    return true;
  }
  elapsed_ += dt;
  // A long frame may cross several loop ends; the cap keeps a tiny looping
  // tween from spinning here.
  for (int guard = 0; elapsed_ + kTimeSlack >= duration && guard < 1000; ++guard) {
    if (loops >= 0 && loop_ + 1 >= loops) {
      applyAt(1.0f);
      return true;
    }
    applyAt(1.0f);
    elapsed_ = std::max(0.0f, elapsed_ - duration);
    ++loop_;
    if (loopType == LoopType::Restart) restartLoop();
  }
  if (elapsed_ >= duration) elapsed_ = 0.0f;
  applyAt(elapsed_ / duration);
  return false;
}

void Tween::jumpToEnd() {
  if (!begun_) {
    begun_ = true;
    elapsed_ = 0.0f;
    begin();
  }
  if (duration > 0.0f && loops > 0) {
    while (loop_ + 1 < loops) {
      applyAt(1.0f);
      ++loop_;
      if (loopType == LoopType::Restart) restartLoop();
    }
  }
  applyAt(1.0f);
}

}  // namespace hush
