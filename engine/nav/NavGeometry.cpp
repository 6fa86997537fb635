/*
 * Collects boxes, meshes and single triangles into one flat world-space triangle list and
 * fingerprints it. Boxes and meshes are transformed here and end up in addTriangle, which keeps
 * the two arrays in step.
 */
#include "engine/nav/NavGeometry.h"

#include <cstring>

namespace hush {

// Vertices are not shared, so the second triangle gets indices 3, 4 and 5. The base must be taken
// before the vertices are added.
void NavGeometry::addTriangle(const Vec3& a, const Vec3& b, const Vec3& c) {
  const int base = static_cast<int>(vertices.size() / 3);
  for (const Vec3* v : {&a, &b, &c}) {
    vertices.push_back(v->x);
    vertices.push_back(v->y);
    vertices.push_back(v->z);
  }
  triangles.insert(triangles.end(), {base, base + 1, base + 2});
}

void NavGeometry::addBox(const Mat4& world, const Vec3& center, const Vec3& h) {
  Vec3 c[8];
  // Bits 0, 1 and 2 of i choose the +x, +y and +z side: corner 5 is (+x, -y, +z).
  for (int i = 0; i < 8; ++i) {
    const Vec3 local = center + Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
    c[i] = Vec3(world * Vec4(local, 1.0f));
  }
  static const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
  for (const auto& f : faces) {
    addTriangle(c[f[0]], c[f[1]], c[f[2]]);
    addTriangle(c[f[0]], c[f[2]], c[f[3]]);
  }
}

void NavGeometry::addMesh(const Mat4& world, const std::vector<Vec3>& positions,
                          const std::vector<std::uint32_t>& indices) {
  // Leftover indices that make no full triangle are dropped, and one bad index costs only its own
  // triangle.
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    if (indices[i] >= positions.size() || indices[i + 1] >= positions.size() || indices[i + 2] >= positions.size())
      continue;
    addTriangle(Vec3(world * Vec4(positions[indices[i]], 1)), Vec3(world * Vec4(positions[indices[i + 1]], 1)),
                Vec3(world * Vec4(positions[indices[i + 2]], 1)));
  }
}

// The result depends on order: the same triangles added in another sequence hash differently.
std::uint64_t NavGeometry::hash() const {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  mix(vertices.data(), vertices.size() * sizeof(float));
  mix(triangles.data(), triangles.size() * sizeof(int));
  return h;
}

}  // namespace hush
