#pragma once
// Component-wise closeness of two vectors, for tests.

#include <gtest/gtest.h>

#include "engine/math/Math.h"

namespace hush::testing {

inline void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace hush::testing
