#pragma once
// World-space triangles that the navigation mesh is baked from.

#include <cstdint>
#include <vector>

#include "engine/math/Math.h"

namespace hush {

struct NavGeometry {
  std::vector<float> vertices;  // x, y, z per vertex
  std::vector<int> triangles;   // three vertex indices per triangle

  void addTriangle(const Vec3& a, const Vec3& b, const Vec3& c);
  // An axis-aligned or rotated box given by its world matrix and half size.
  void addBox(const Mat4& world, const Vec3& center, const Vec3& halfSize);
  void addMesh(const Mat4& world, const std::vector<Vec3>& positions, const std::vector<std::uint32_t>& indices);
  bool empty() const { return triangles.empty(); }
  // Stable fingerprint for the bake cache.
  std::uint64_t hash() const;
};

}  // namespace hush
