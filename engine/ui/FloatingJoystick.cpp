#include "engine/ui/FloatingJoystick.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/RectTransform.h"

namespace hush::ui {

void FloatingJoystick::onFirstFrame() {
  const InputSystem* input = world().system<InputSystem>();
  if (touchOnly && input && !input->isMobile()) object().setActive(false);
}

void FloatingJoystick::onFrame() {
  if (hideWhenReleased && pointer_ == kNone && background && background->object().activeSelf())
    background->object().setActive(false);
}

void FloatingJoystick::onPointerDown(const PointerEvent& e) {
  if (pointer_ != kNone) return;  // one finger steers at a time
  pointer_ = e.pointerId;
  if (RectTransform* bg = background.get()) {
    bg->object().setActive(true);
    // UI world space is screen pixels: the pivot goes under the finger.
    Vec3 p = bg->transform().position();
    bg->transform().setPosition({e.position, p.z});
    bg->refreshLayout();
  }
  follow(e.position);
}

void FloatingJoystick::onDrag(const PointerEvent& e) {
  if (e.pointerId == pointer_) follow(e.position);
}

void FloatingJoystick::onPointerUp(const PointerEvent& e) {
  if (e.pointerId == pointer_) release();
}

void FloatingJoystick::onDisable() {
  // The background is put away by the next frame's step; objects are not
  // switched while the scene is deactivating them.
  pointer_ = kNone;
  input_ = {0, 0};
}

void FloatingJoystick::follow(const Vec2& screenPoint) {
  RectTransform* bg = background.get();
  if (!bg) {
    input_ = {0, 0};
    return;
  }
  // In the background's own units, so scaled canvases need no special case.
  Vec2 local = bg->screenToLocal(screenPoint);
  Rect r = bg->rect();
  Vec2 centre = r.center();
  float radius = 0.5f * std::min(r.size.x, r.size.y);
  if (radius <= 0.0f) {
    input_ = {0, 0};
    return;
  }
  Vec2 v = (local - centre) / radius;
  float m = glm::length(v);
  if (m > 1.0f) v /= m;
  input_ = m < deadZone ? Vec2{0, 0} : v;
  if (RectTransform* h = handle.get()) h->setAnchoredPosition(v * radius * handleRange);
}

void FloatingJoystick::release() {
  pointer_ = kNone;
  input_ = {0, 0};
  if (RectTransform* h = handle.get()) h->setAnchoredPosition({0, 0});
  if (hideWhenReleased && background) background->object().setActive(false);
}

}  // namespace hush::ui
