#pragma once
// Root of a screen-space user interface. Its rectangle covers the whole
// screen; its children are laid out in canvas units that scale with the
// window: the scale blends (in log space) between width / referenceWidth
// and height / referenceHeight by matchWidthOrHeight (0 = width, 1 = height).
// Canvases draw in increasing sortOrder, later ones on top.
//
// A world-space canvas is instead placed in the 3D scene by its object's
// transform (its scale turns canvas units into metres: 0.01 makes 100 units
// a metre), worldSize units across, and drawn depth-tested with the scene;
// it takes no pointer input.

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace hush::ui {

class Canvas : public Component {
 public:
  Vec2 referenceResolution{1920, 1080};
  float matchWidthOrHeight = 0.5f;
  int sortOrder = 0;
  bool worldSpace = false;
  Vec2 worldSize{400, 100};

  // Pixels per canvas unit for the current screen.
  float scaleFactor() const;
  // The canvas's extent in its own units: the screen's, or worldSize.
  Vec2 size() const;
  // Places the canvas's transform and rectangle over the screen.
  void fitToScreen();

 protected:
  void onCreate() override;
  void onEnable() override;
  void onDisable() override;
};

}  // namespace hush::ui
