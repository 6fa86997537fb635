#pragma once
// The physics settings of a level: the names of its physics layers (a scene
// object's layer, 0..31), which layers collide with which, the layer that
// rays skip, whether queries report trigger volumes, and gravity. The level
// data sets them; the physics system follows the world's copy.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/math/Math.h"

namespace hush {

struct PhysicsSettings {
  static constexpr int kLayerCount = 32;
  static constexpr int kDefaultLayer = 0;
  static constexpr int kDefaultIgnoreRayLayer = 2;

  PhysicsSettings();

  // "Default" (0) and "IgnoreRay" (2) are named from the start.
  std::array<std::string, kLayerCount> layerNames;
  // Bit b of collides[a]: layer a meets layer b. Kept symmetric.
  std::array<std::uint32_t, kLayerCount> collides;
  int ignoreRayLayer = kDefaultIgnoreRayLayer;
  bool queriesHitTriggers = true;
  Vec3 gravity{0, -9.81f, 0};

  // The layer of that name, or -1.
  int layerNamed(std::string_view name) const;
  // Every named layer, "Name (n)" joined by ", ", for messages.
  std::string namedLayers() const;
  void setCollision(int a, int b, bool collide);
  bool layersCollide(int a, int b) const { return (collides[a & 31] >> (b & 31)) & 1u; }
};

}  // namespace hush
