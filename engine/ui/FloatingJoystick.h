#pragma once
// The on-screen movement stick. Its object is the touch area (a rectangle
// with a raycast-target graphic, which may be fully transparent); where a
// finger lands inside it, the background appears centred under the finger
// (floating origin) and the handle follows the finger, clamped to the
// background's radius. The two axes are -1..1, zero inside the dead zone and
// while no finger holds the stick. A touch-only stick (the default) puts its
// whole object away where the game is not played by touch (the desktop
// without --touch), where nothing would read it.

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/ui/PointerEvents.h"

namespace hush::ui {

class RectTransform;

class FloatingJoystick : public Component, public PointerDownHandler, public PointerUpHandler, public DragHandler {
 public:
  Ref<RectTransform> background;
  Ref<RectTransform> handle;
  // Fraction of the radius that reads as no input.
  float deadZone = 0.1f;
  // How far the handle travels, in background radii.
  float handleRange = 1.0f;
  // Hide the background while no finger holds the stick.
  bool hideWhenReleased = true;
  // Shown only where the game is played by touch.
  bool touchOnly = true;

  float horizontal() const { return input_.x; }
  float vertical() const { return input_.y; }
  Vec2 direction() const { return input_; }
  bool held() const { return pointer_ != kNone; }

  void onPointerDown(const PointerEvent& e) override;
  void onPointerUp(const PointerEvent& e) override;
  void onDrag(const PointerEvent& e) override;

 protected:
  void onFirstFrame() override;
  void onFrame() override;
  void onDisable() override;

 private:
  void follow(const Vec2& screenPoint);
  void release();

  static constexpr int kNone = -1000;
  int pointer_ = kNone;
  Vec2 input_{0, 0};
};

}  // namespace hush::ui
