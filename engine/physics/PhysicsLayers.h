#pragma once
// Physics layers follow the scene object's layer (0..31); the level's physics
// settings name them. Every ray of the game skips the ignore-ray layer unless
// it asks otherwise; overlap queries see all layers.

#include <cstdint>

#include "engine/core/PhysicsSettings.h"
#include "engine/reflect/Codec.h"

namespace hush {

using LayerMask = std::uint32_t;

namespace physics {
inline constexpr int kIgnoreRayLayer = PhysicsSettings::kDefaultIgnoreRayLayer;
inline constexpr LayerMask kAllLayers = 0xffffffffu;
// Stands for every layer but the level's ignore-ray layer (layer 2 unless the
// level's physics settings name another).
inline constexpr LayerMask kDefaultRayLayers = ~(LayerMask(1) << kIgnoreRayLayer);
constexpr LayerMask layerBit(int layer) { return LayerMask(1) << (layer & 31); }
}  // namespace physics

// A set of physics layers as a designer-set field: level data writes a layer
// name ("Wood") or a list of names (["Wood", "Tile"]).
struct LayerSet {
  LayerMask bits = 0;
  operator LayerMask() const { return bits; }
  bool contains(int layer) const { return (bits & physics::layerBit(layer)) != 0; }
};

// Whether a query reports trigger volumes.
enum class QueryTriggers {
  UseGlobal,  // the physics system's queriesHitTriggers setting
  Ignore,
  Collide,
};

}  // namespace hush

namespace hush::reflect {

template <>
struct Codec<LayerSet> {
  static constexpr bool supported = true;
  static std::string kind() { return "layers"; }
  // Names are those of the world's physics settings.
  static void read(LayerSet& v, const Json& j, ReadContext& ctx);
  static void remap(LayerSet&, const RemapMap&) {}
  static void digest(const LayerSet& v, DigestWriter& w) { w.integer(v.bits); }
};

}  // namespace hush::reflect
