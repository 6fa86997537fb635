#pragma once
// The axes of a box placed by a model matrix, of unit length, and their
// lengths (the mesh's units to the world's), for measuring and cutting the
// box in its own frame. `ok` is false for a transform that shears or
// flattens, which has no such frame.

#include <cmath>

#include "engine/math/Math.h"

namespace hush::render {

struct BoxAxes {
  Vec3 axis[3];
  float length[3] = {0, 0, 0};
  bool ok = true;

  explicit BoxAxes(const Mat4& model) {
    for (int k = 0; k < 3; ++k) {
      const Vec3 column(model[k]);
      length[k] = glm::length(column);
      if (length[k] < 1e-8f) {
        ok = false;
        return;
      }
      axis[k] = column / length[k];
    }
    for (int k = 0; k < 3; ++k) ok = ok && std::abs(glm::dot(axis[k], axis[(k + 1) % 3])) <= 1e-3f;
  }

  // An offset in the world along each axis, in world units.
  Vec3 along(const Vec3& offset) const {
    return {glm::dot(offset, axis[0]), glm::dot(offset, axis[1]), glm::dot(offset, axis[2])};
  }
};

}  // namespace hush::render
