#pragma once
// A box (a local centre and half-size) placed in the world by a model matrix
// that may rotate, scale, shear or mirror it: its corners, and which way each
// of its six faces looks. The occlusion grid and the lit pass's choice of
// lights both ask which faces a viewpoint sees.

#include "engine/math/Math.h"

namespace hush::render {

struct PlacedBox {
  PlacedBox(const Mat4& model, const Vec3& localCenter, const Vec3& halfSize);

  // The corners of face f (0..5: -x, +x, -y, +y, -z, +z) in order around it.
  static void faceCorners(int f, int (&out)[4]);
  // Across the face's edges (not of unit length), in the turn of its corners.
  Vec3 edgeNormal(int f) const;
  // Turned away from the centre; zero for a box squashed flat, which has no
  // outside to tell.
  Vec3 outwardNormal(int f) const;
  // Positive when the face's outside is towards the point, negative when
  // away, 0 for a flat box.
  float facing(int f, const Vec3& point) const;

  Vec3 center;        // in the world
  Vec3 halfEdges[3];  // the local half-size along each axis, in the world
  Vec3 corners[8];    // corner i: bit k picks the + side of axis k
};

}  // namespace hush::render
