/*
 * Derives a box's eight corners from its centre and three half edges, and every face query from
 * those corners. Corner numbers are bit masks, which lets face corners be computed without a
 * table.
 */
#include "engine/render/PlacedBox.h"

#include <cmath>

namespace hush::render {

PlacedBox::PlacedBox(const Mat4& model, const Vec3& localCenter, const Vec3& halfSize) {
  center = Vec3(model * Vec4(localCenter, 1.0f));
  for (int k = 0; k < 3; ++k) halfEdges[k] = Vec3(model[k]) * halfSize[k];
  for (int i = 0; i < 8; ++i) {
    corners[i] = center;
    for (int k = 0; k < 3; ++k) corners[i] += ((i >> k) & 1 ? 1.0f : -1.0f) * halfEdges[k];
  }
}

// For f = 3 (+y) the axis is 1, u is 2, v is 0 and the base is 2, giving corners 2, 6, 7, 3.
void PlacedBox::faceCorners(int f, int (&out)[4]) {
  const int axis = f / 2, u = (axis + 1) % 3, v = (axis + 2) % 3;
  const int base = (f % 2) ? 1 << axis : 0;
  out[0] = base;
  out[1] = base | 1 << u;
  out[2] = base | 1 << u | 1 << v;
  out[3] = base | 1 << v;
}

Vec3 PlacedBox::edgeNormal(int f) const {
  int idx[4];
  faceCorners(f, idx);
  const Vec3& p0 = corners[idx[0]];
  return glm::cross(corners[idx[1]] - p0, corners[idx[3]] - p0);
}

Vec3 PlacedBox::outwardNormal(int f) const {
  int idx[4];
  faceCorners(f, idx);
  const Vec3 normal = edgeNormal(f);
  // Mirroring reverses the corners' turn, so the sign is tested against the direction from box
  // centre to face centre.
  const float outward = glm::dot(normal, 0.5f * (corners[idx[0]] + corners[idx[2]]) - center);
  if (std::abs(outward) <= 1e-12f) return Vec3(0.0f);
  return outward > 0.0f ? normal : -normal;
}

float PlacedBox::facing(int f, const Vec3& point) const {
  int idx[4];
  faceCorners(f, idx);
  return glm::dot(outwardNormal(f), point - corners[idx[0]]);
}

}  // namespace hush::render
