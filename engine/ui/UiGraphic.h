#pragma once
// Base of the components that draw into the user interface (images, texts).
// The UI system walks each canvas in hierarchy order and asks every active,
// enabled graphic to append its geometry to the frame's draw list.

#include <array>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/ui/UiDrawList.h"

namespace hush::ui {

class RectTransform;

struct UiGeometryContext {
  UiDrawList& list;
  // The element's rectangle on screen in draw-list pixels (origin top-left):
  // bottom-left, top-left, top-right, bottom-right. Rotated or scaled
  // elements give a general quadrilateral.
  std::array<Vec2, 4> corners;
  // Product of the alphas of the groups above the element.
  float groupAlpha = 1.0f;
  // Pixels per canvas unit, for sizes that designers give in canvas units
  // (font sizes, outline widths).
  float scale = 1.0f;
  // The graphic's state tint (a pressed or disabled button).
  Color multiply{1, 1, 1, 1};

  // c times the state tint, with its alpha multiplied by the group alpha.
  Color tint(const Color& c) const {
    return {c.r * multiply.r, c.g * multiply.g, c.b * multiply.b, c.a * multiply.a * groupAlpha};
  }
};

class UiGraphic : public Component {
 public:
  Color color{1, 1, 1, 1};
  // Whether pointer hits on this element count (for events and for the
  // "pointer over UI" test).
  bool raycastTarget = true;
  // Set by controls that show their state on the graphic (buttons); it
  // multiplies color when drawn, so code that sets color keeps its value.
  Color stateTint{1, 1, 1, 1};

  float alpha() const { return color.a; }
  void setAlpha(float a) { color.a = a; }

  RectTransform* rectTransform() const;

  // Appends the element's geometry. Called once per frame while the graphic
  // is enabled and its object active.
  virtual void appendGeometry(UiGeometryContext& ctx) = 0;
};

}  // namespace hush::ui
