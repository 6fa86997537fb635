#pragma once
// Scene-wide lighting: ambient light and exponential fog. The first one enabled
// in the scene counts; without one the scene gets a dim ambient
// and no fog.

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace hush {

class RenderSettings : public Component {
 public:
  Color ambientColor{0.1f, 0.1f, 0.1f, 1.0f};  // sRGB
  float ambientIntensity = 1.0f;
  bool fog = false;
  Color fogColor{0.0f, 0.0f, 0.0f, 1.0f};  // sRGB
  float fogDensity = 0.05f;                // per metre: seen colour keeps exp(-density * distance)

 protected:
  void onEnable() override;
  void onDisable() override;
};

}  // namespace hush
