#pragma once
// Where on screen each light can add anything to an object. Software
// rasterisers and phone GPUs run every instruction of a shader for every
// pixel it is drawn on, so a floor that a lamp reaches at one end, or that
// the flashlight's cone touches in one corner, would pay for that light
// over all of it. The lit pass draws such an object in scissor rectangles,
// each with only the lights that reach it there.
//
// A light reaches the part of the object's oriented box within the cube
// around its range. The shadowed spot light's cone is bounded by a chain of
// square frusta along its axis, and reaches the part of the box within the
// bounds (in the box's axes) of the frusta that come near it. A part's
// rectangle bounds the projection of what of it lies in front of the eye,
// so boxes that reach behind the camera (the floor under the player) are
// split as well.

#include <vector>

#include "engine/math/Math.h"

namespace hush::render {

struct DrawItem;
struct FrameLight;

// Pixels [x0, x1) x [y0, y1), y up from the bottom of the view.
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  bool contains(const PixelRect& r) const { return r.x0 >= x0 && r.y0 >= y0 && r.x1 <= x1 && r.y1 <= y1; }
  PixelRect intersect(const PixelRect& r) const;
  PixelRect unite(const PixelRect& r) const;
};

class LightFootprint {
 public:
  // The view, and the shadowed spot light when there is one.
  void build(const Mat4& viewProj, int width, int height, const FrameLight* spot);
  // The object's own bounds on screen, clipped to the view.
  PixelRect objectRect(const DrawItem& item) const;
  // Within objectRect, the pixels the shadowed spot light may light on the
  // object; empty when none.
  PixelRect spotRect(const DrawItem& item, const PixelRect& objectRect) const;
  // Within objectRect, the pixels another light may light (all of it for a
  // directional light).
  PixelRect lightRect(const DrawItem& item, const FrameLight& light, const PixelRect& objectRect) const;

 private:
  struct Piece {
    Vec3 corners[8];
    Vec3 center;  // and radius of a sphere holding it
    float radius;
    PixelRect rect;  // its own bounds on screen
  };
  // The box's part within [lo, hi] of its own axes (the mesh's units), on
  // screen; empty when they do not meet.
  PixelRect partRect(const DrawItem& item, Vec3 lo, Vec3 hi) const;
  PixelRect projectBox(const Vec3 (&corners)[8]) const;

  Mat4 viewProj_{1.0f};
  int width_ = 0, height_ = 0;
  bool wideSpot_ = false;  // a cone too wide to bound in pieces
  std::vector<Piece> pieces_;
};

}  // namespace hush::render
