/*
 * Gives the point at a chosen distance from an origin along a direction.
 */
#pragma once

#include "engine/math/Math.h"

namespace hush {

struct Ray {
  Vec3 origin{0, 0, 0};
  Vec3 direction{0, 0, 1};  // unit length
  Vec3 at(float distance) const { return origin + direction * distance; }
};

}  // namespace hush
