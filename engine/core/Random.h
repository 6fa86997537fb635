#pragma once
// Seedable uniform random source (xoshiro256**), identical on every platform.

#include <cstdint>

#include "engine/math/Math.h"

namespace hush {

class Random {
 public:
  explicit Random(std::uint64_t seed = 0x5eed);
  void seed(std::uint64_t seed);

  std::uint64_t next();
  // Integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
  int range(int minInclusive, int maxExclusive);
  // Float in [min, max], both ends included.
  float range(float min, float max);
  // Float in [0, 1].
  float value();
  // Point inside (or on) the unit sphere.
  Vec3 insideUnitSphere();
  Vec2 insideUnitCircle();

 private:
  std::uint64_t s_[4];
};

}  // namespace hush
