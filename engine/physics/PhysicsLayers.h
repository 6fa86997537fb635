#pragma once
// Physics layers follow the scene object's layer (0..31). Every ray of the
// game skips the ignore-ray layer; overlap queries see all layers.

#include <cstdint>

namespace hush {

using LayerMask = std::uint32_t;

namespace physics {
inline constexpr int kIgnoreRayLayer = 2;
inline constexpr LayerMask kAllLayers = 0xffffffffu;
inline constexpr LayerMask kDefaultRayLayers = ~(LayerMask(1) << kIgnoreRayLayer);
constexpr LayerMask layerBit(int layer) { return LayerMask(1) << (layer & 31); }
}  // namespace physics

// Whether a query reports trigger volumes.
enum class QueryTriggers {
  UseGlobal,  // the physics system's queriesHitTriggers setting
  Ignore,
  Collide,
};

}  // namespace hush
