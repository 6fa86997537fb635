#pragma once
// A coarse depth grid over one frame's view, filled on the processor with the
// faces of big opaque boxes (walls, floors, doors), that tells which other
// objects those boxes hide entirely, so that the rasteriser is spared drawing
// them only for the depth test to throw every fragment away.
//
// It errs one way only: a cell holds a depth only where an occluder's face
// covers the whole cell at least that near, and an object counts as hidden
// only when every cell its box may touch (with half a cell to spare) holds a
// depth nearer than the nearest the box can be seen there, by a margin larger
// than the depth buffer's rounding. So whatever it hides would not have shown.

#include <vector>

#include "engine/math/Math.h"

namespace hush::render {

struct PlacedBox;

class OcclusionBuffer {
 public:
  // Cells are about this many pixels on a side, the grid at most kMaxCells
  // in each direction.
  static constexpr int kCellPixels = 4;
  static constexpr int kMaxCells = 320;
  // Normalised-device depth an occluder must be nearer by (the 24-bit depth
  // buffer rounds to about 1e-7; this is a couple of centimetres at 10 m).
  static constexpr float kDepthMargin = 2e-5f;

  // Starts a frame seen through viewProj (a perspective projection with
  // clip z in [-w, w]) from cameraPos, on a view of width x height pixels.
  void begin(const Mat4& viewProj, const Vec3& cameraPos, int width, int height);

  // A drawn opaque box: the local box (center, halfSize) placed by model,
  // which may rotate, scale, shear or mirror it. Only its faces turned
  // towards the camera are drawn (back faces are culled when it is drawn).
  void addOccluder(const Mat4& model, const Vec3& center, const Vec3& halfSize);

  // Whether everything inside the local box placed by model is hidden behind
  // the occluders added so far. False for a box whose cut through the near
  // plane lies on the grid (the eye inside it or nearly so), and for one
  // wholly in front of the eye but off the grid.
  bool hides(const Mat4& model, const Vec3& center, const Vec3& halfSize) const;

  int width() const { return width_; }
  int height() const { return height_; }
  // The nearest occluder depth kept in a cell (x right, y up from the
  // bottom-left); above 1 where none covers it.
  float depthAt(int x, int y) const { return depth_[static_cast<std::size_t>(y * width_ + x)]; }

 private:
  struct GridPoint {
    float x, y, z;  // grid cells across, cells up, normalised-device depth
  };
  struct Polygon;
  void drawFace(const Vec4 (&clip)[4]);
  bool cutIsOffGrid(const Vec4 (&clip)[8], const float (&front)[8]) const;
  bool facesHidden(const PlacedBox& box, const Vec4 (&clip)[8]) const;
  GridPoint toGrid(const Vec4& clip) const;
  static bool finite(const GridPoint& p);
  // Whether every tile over cells i0..i1, j0..j1 is nearer than `limit`
  // throughout (a quick yes for most hidden objects and for occluders that
  // would change nothing).
  bool tilesNearer(int i0, int i1, int j0, int j1, float limit) const;
  float tileDepth(int ti, int tj) const;

  Mat4 viewProj_{1.0f};
  Vec3 camera_{0};
  int width_ = 0, height_ = 0;
  std::vector<float> depth_;
  // The farthest depth of each kTileCells-square tile of cells, made again
  // when asked for after occluders were drawn over it.
  static constexpr int kTileCells = 8;
  mutable std::vector<float> tiles_;
  mutable std::vector<unsigned char> tileStale_;
  int tilesWide_ = 0, tilesHigh_ = 0;
};

}  // namespace hush::render
