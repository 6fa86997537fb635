#pragma once
// Highlights its object: an outline drawn around the meshes of its object
// and of its children. Switch it on and off with the component's enabled
// flag. `width` is in pixels on a screen 1080 pixels high and scales with
// the screen's height.

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace hush {

class Outline : public Component {
 public:
  float width = 4.0f;
  Color color{1.0f, 0.85f, 0.35f, 1.0f};  // sRGB

 protected:
  void onEnable() override;
  void onDisable() override;
};

}  // namespace hush
