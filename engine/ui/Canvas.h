#pragma once
// Root of a screen-space user interface. Its rectangle covers the whole
// screen; its children are laid out in canvas units that scale with the
// window: the scale blends (in log space) between width / referenceWidth
// and height / referenceHeight by matchWidthOrHeight (0 = width, 1 = height).
// Canvases draw in increasing sortOrder, later ones on top.

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace hush::ui {

class Canvas : public Component {
 public:
  Vec2 referenceResolution{1920, 1080};
  float matchWidthOrHeight = 0.5f;
  int sortOrder = 0;

  // Pixels per canvas unit for the current screen.
  float scaleFactor() const;
  // Places the canvas's transform and rectangle over the screen.
  void fitToScreen();

 protected:
  void onCreate() override;
  void onEnable() override;
  void onDisable() override;
};

}  // namespace hush::ui
