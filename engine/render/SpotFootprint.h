#pragma once
// Where on screen the shadowed spot light can add anything to an object.
// Software rasterisers and phone GPUs run every instruction of a shader
// for every pixel it is drawn on, so a wall that the cone touches in one
// corner would pay for the spot light's lighting and shadow over all of
// it. The lit pass draws such an object twice under scissor rectangles:
// with the spot light inside the rectangle this gives, without it around.
//
// The cone is bounded by a chain of square frusta along its axis; an
// object gets the screen bounds of the pieces that come near its box.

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

class SpotFootprint {
 public:
  void build(const FrameLight& spot, const Mat4& viewProj, int width, int height);
  // The object's own bounds on screen, clipped to the view.
  PixelRect objectRect(const DrawItem& item) const;
  // Within objectRect, the pixels the spot light may light on the object;
  // empty when none.
  PixelRect litRect(const DrawItem& item, const PixelRect& objectRect) const;

 private:
  struct Piece {
    Vec3 center;
    float radius;
    PixelRect rect;
  };
  PixelRect project(const Vec3* corners, int count) const;

  Mat4 viewProj_{1.0f};
  int width_ = 0, height_ = 0;
  std::vector<Piece> pieces_;
};

}  // namespace hush::render
