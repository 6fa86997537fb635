/*
 * Sets the starting layer names and the collision table, in which all layers meet at first, and
 * looks layers up by name.
 */
#include "engine/core/PhysicsSettings.h"

namespace hush {

PhysicsSettings::PhysicsSettings() {
  layerNames[kDefaultLayer] = "Default";
  layerNames[kDefaultIgnoreRayLayer] = "IgnoreRay";
  collides.fill(0xffffffffu);
}

// Unnamed layers are skipped, so an empty name gives -1 instead of the first unnamed layer.
int PhysicsSettings::layerNamed(std::string_view name) const {
  for (int i = 0; i < kLayerCount; ++i)
    if (!layerNames[static_cast<std::size_t>(i)].empty() && layerNames[static_cast<std::size_t>(i)] == name) return i;
  return -1;
}

std::string PhysicsSettings::namedLayers() const {
  std::string out;
  for (int i = 0; i < kLayerCount; ++i) {
    const std::string& n = layerNames[static_cast<std::size_t>(i)];
    if (n.empty()) continue;
    out += (out.empty() ? "" : ", ") + n + " (" + std::to_string(i) + ")";
  }
  return out;
}

// Writes both rows to keep the table symmetric: for 2 and 5, bit 5 of row 2 and bit 2 of row 5.
void PhysicsSettings::setCollision(int a, int b, bool collide) {
  auto set = [collide](std::uint32_t& row, int bit) {
    if (collide)
      row |= 1u << (bit & 31);
    else
      row &= ~(1u << (bit & 31));
  };
  set(collides[static_cast<std::size_t>(a & 31)], b);
  set(collides[static_cast<std::size_t>(b & 31)], a);
}

}  // namespace hush
