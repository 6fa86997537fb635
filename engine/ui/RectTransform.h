#pragma once
// Rectangle of a user-interface element, laid out against its parent's
// rectangle (or its canvas's). UI world space is screen pixels with the
// origin at the bottom-left and +Y up, the same space as pointer positions;
// an element's transform (position, rotation about Z, scale) lives in it, so
// moving the transform moves the element and tweens of scale apply on screen.
//
// Layout within the parent's rectangle (all in the parent's local units,
// origin at the parent's pivot):
//   size           = (anchorMax - anchorMin) * parentSize + sizeDelta
//   pivot position = lerp(anchorMin, anchorMax, pivot) in the parent + anchoredPosition
// The transform's local position is kept equal to the pivot position. When
// code moves the transform directly, anchoredPosition follows; when code sets
// anchoredPosition, the transform follows.

#include <array>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace hush::ui {

class Canvas;
class UiGraphic;
class UiGroup;

struct Rect {
  Vec2 min{0, 0};
  Vec2 size{0, 0};
  Vec2 max() const { return min + size; }
  Vec2 center() const { return min + size * 0.5f; }
  bool contains(const Vec2& p) const {
    return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
  }
};

// Whether p lies in the quadrilateral (edges included); false for one of
// no area.
bool quadContains(const std::array<Vec2, 4>& corners, const Vec2& p);

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};

  void setAnchoredPosition(const Vec2& p);
  Vec2 getAnchoredPosition();
  // Stretch over the whole parent.
  void stretchToParent();

  // Rectangle in local units relative to the pivot.
  Rect rect();
  Vec2 size() { return rect().size; }

  // Screen pixels, origin bottom-left, +Y up: bottom-left, top-left,
  // top-right, bottom-right.
  std::array<Vec2, 4> worldCorners();
  // Whether a screen point (origin bottom-left) lies in the rectangle,
  // edges included; works for rotated elements too.
  bool containsScreenPoint(const Vec2& p);
  // Screen point to local units relative to the pivot.
  Vec2 screenToLocal(const Vec2& p);

  // The nearest canvas above (or on) this element; null outside canvases.
  Canvas* canvas() const;
  RectTransform* parentRect() const;

  // Brings the transform and anchoredPosition into agreement, parents first.
  // The UI system calls it every frame; queries call it themselves.
  void refreshLayout();
  // This element only; its parents must be current (the UI system walks the
  // tree top-down).
  void refreshSelf();
  // The same, given the parent's current rectangle (the UI system's pass
  // hands it down); returns this element's rectangle.
  Rect layoutIn(const Rect& parent);
  // Screen corners of a rectangle in this element's local units, without
  // laying out again.
  std::array<Vec2, 4> cornersOf(const Rect& r) const;

  // The user-interface components on the same object, kept until the
  // object's components change, so the UI system's pass casts nothing.
  struct Siblings {
    std::vector<UiGraphic*> graphics;
    std::vector<UiGroup*> groups;
    Canvas* canvas = nullptr;
  };
  const Siblings& siblings();
  // Whether the groups above let controls here take input, as of the UI
  // system's last pass.
  bool groupsInteractable() const { return groupsInteractable_; }
  void setGroupsInteractable(bool v) { groupsInteractable_ = v; }  // by the UI system's pass

 protected:
  void onCreate() override;

 private:
  Vec2 anchorReference(const Rect& parent) const;
  Rect parentRectangle() const;

  bool groupsInteractable_ = true;
  Siblings siblings_;
  std::size_t siblingsKey_ = 0;
  bool synced_ = false;
  Vec2 lastAnchored_{0, 0};
  Vec3 lastLocal_{0, 0, 0};
};

}  // namespace hush::ui
