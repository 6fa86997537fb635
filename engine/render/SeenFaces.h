#pragma once
// The flat faces of a box or plane primitive that a viewpoint can see, and
// whether a light can reach any of them. The lit pass culls back faces, so
// only the faces whose outer side looks at the camera are drawn, and a light
// behind the planes of all of those adds exactly nothing to any pixel of the
// draw (each face's normal is the same over the whole face, and the shader
// weighs a light by max(dot(normal, to light), 0)). Lamps in the next room,
// behind the wall the camera looks at, or under the floor it stands on, are
// then left out of the draw's lights.

#include "engine/math/Math.h"

namespace hush::render {

struct DrawItem;
struct FrameLight;

class SeenFaces {
 public:
  // An item that is not a box or plane primitive sees every light.
  SeenFaces(const DrawItem& item, const Vec3& eye);
  // Whether the light is in front of at least one of the faces seen.
  bool lightable(const FrameLight& light) const;

 private:
  struct Face {
    Vec3 point, normal;  // a point of the face's plane; its outward unit normal
  };
  bool flat_ = false;
  int count_ = 0;
  Face faces_[6];
};

}  // namespace hush::render
