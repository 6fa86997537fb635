#pragma once
// A light. Switch it on and off with the component's enabled flag. Colours
// are sRGB as designers pick them; the renderer lights in linear space.
// In level data the kind of light is the field "lightType" ("type" names
// the component). Point and spot lights fade to nothing at `range`; `spotAngle` is the full
// cone angle in degrees. A spot light with `shadows` casts shadows from a
// shadow map (one such light at a time: the first enabled one, which is the
// flashlight in our levels).

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/reflect/Codec.h"

namespace hush {

enum class LightType { Directional, Point, Spot };

class Light : public Component {
 public:
  LightType type = LightType::Point;
  Color color{1, 1, 1, 1};
  float intensity = 1.0f;
  float range = 10.0f;
  float spotAngle = 30.0f;
  // Fraction of the cone, from its edge inwards, over which a spot light fades in.
  float spotSoftness = 0.25f;
  bool shadows = false;

 protected:
  void onEnable() override;
  void onDisable() override;
};

}  // namespace hush

HUSH_REFLECT_ENUM(hush::LightType, {"Directional", hush::LightType::Directional}, {"Point", hush::LightType::Point},
                  {"Spot", hush::LightType::Spot})
