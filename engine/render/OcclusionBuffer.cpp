#include "engine/render/OcclusionBuffer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/render/PlacedBox.h"

namespace hush::render {
namespace {

constexpr float kEmpty = std::numeric_limits<float>::infinity();
// How far (in cells) beyond its outline an object's face is taken to reach,
// for the rounding of its edges on the way to the screen.
constexpr double kObjectGrowth = 0.5;

// A box's corners in clip space, from its middle and its three half-edges
// (a handful of matrix products instead of eight).
struct ClipCorners {
  Vec4 clip[8];
  ClipCorners(const Mat4& viewProj, const PlacedBox& box) {
    const Vec4 clipCenter = viewProj * Vec4(box.center, 1.0f);
    Vec4 clipAxes[3];
    for (int k = 0; k < 3; ++k) clipAxes[k] = viewProj * Vec4(box.halfEdges[k], 0.0f);
    for (int i = 0; i < 8; ++i) {
      clip[i] = clipCenter;
      for (int k = 0; k < 3; ++k) clip[i] += ((i >> k) & 1 ? 1.0f : -1.0f) * clipAxes[k];
    }
  }
};

// The cell (of `size` across) a grid coordinate falls in, the nearest one
// for a coordinate off the grid.
int cell(double v, int size) {
  return std::clamp(static_cast<int>(std::floor(std::clamp(v, -1.0, static_cast<double>(size)))), 0, size - 1);
}

// Keeps the part of a convex polygon (clip space) where dot(plane, v) >= 0.
int clipPolygon(const Vec4* in, int count, const Vec4& plane, Vec4* out) {
  int n = 0;
  for (int i = 0; i < count; ++i) {
    const Vec4& a = in[i];
    const Vec4& b = in[(i + 1) % count];
    const float da = glm::dot(plane, a), db = glm::dot(plane, b);
    if (da >= 0.0f) out[n++] = a;
    if ((da >= 0.0f) != (db >= 0.0f)) out[n++] = a + (b - a) * (da / (da - db));
  }
  return n;
}

// Runs of cells are done eight at a time, which the compiler turns into
// vector instructions.
constexpr int kRun = 8;
constexpr float kRamp[kRun] = {0, 1, 2, 3, 4, 5, 6, 7};

// cells[k] = min(cells[k], start + step * k) for k < count.
void keepNearer(float* cells, int count, float start, float step) {
  int k = 0;
  for (; k + kRun <= count; k += kRun) {
    const float base = start + step * static_cast<float>(k);
    for (int r = 0; r < kRun; ++r) cells[k + r] = std::min(cells[k + r], base + step * kRamp[r]);
  }
  for (; k < count; ++k) cells[k] = std::min(cells[k], start + step * static_cast<float>(k));
}

// Whether cells[k] < max(floor, start + step * k) for every k < count.
bool allNearer(const float* cells, int count, float floor, float start, float step) {
  int k = 0;
  for (; k + kRun <= count; k += kRun) {
    const float base = start + step * static_cast<float>(k);
    bool all = true;
    for (int r = 0; r < kRun; ++r) all &= cells[k + r] < std::max(floor, base + step * kRamp[r]);
    if (!all) return false;
  }
  for (; k < count; ++k)
    if (!(cells[k] < std::max(floor, start + step * static_cast<float>(k)))) return false;
  return true;
}

}  // namespace

// A projected convex polygon: its edges, its depth plane and its extent,
// walked row by row over the cells that lie wholly inside it or that touch it.
struct OcclusionBuffer::Polygon {
  static constexpr int kMax = 6;
  double ea[kMax], eb[kMax], ec[kMax];  // edge k is inside where ea*x + eb*y + ec >= 0
  double inverseEa[kMax];
  int edges = 0;
  double xmin, xmax, ymin, ymax, zmin;
  double dzdx = 0.0, dzdy = 0.0, dz0 = 0.0;  // the plane's depth at (x, y)
  bool flat = false;                         // no area on screen (seen edge-on)

  Polygon(const GridPoint* p, int count) : edges(count) {
    double area = 0.0, nx = 0.0, ny = 0.0, nz = 0.0, cx = 0.0, cy = 0.0, cz = 0.0;
    xmin = xmax = p[0].x;
    ymin = ymax = p[0].y;
    zmin = p[0].z;
    for (int i = 0; i < count; ++i) {
      const GridPoint& a = p[i];
      const GridPoint& b = p[(i + 1) % count];
      area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
      // The plane's normal by Newell's method (robust for any of the points).
      nx += (static_cast<double>(a.y) - b.y) * (static_cast<double>(a.z) + b.z);
      ny += (static_cast<double>(a.z) - b.z) * (static_cast<double>(a.x) + b.x);
      nz += (static_cast<double>(a.x) - b.x) * (static_cast<double>(a.y) + b.y);
      cx += a.x;
      cy += a.y;
      cz += a.z;
      xmin = std::min(xmin, static_cast<double>(a.x));
      xmax = std::max(xmax, static_cast<double>(a.x));
      ymin = std::min(ymin, static_cast<double>(a.y));
      ymax = std::max(ymax, static_cast<double>(a.y));
      zmin = std::min(zmin, static_cast<double>(a.z));
    }
    flat = std::abs(area) < 1e-6 || std::abs(nz) < 1e-12;
    if (flat) return;
    dzdx = -nx / nz;
    dzdy = -ny / nz;
    dz0 = cz / count - dzdx * cx / count - dzdy * cy / count;
    const double orient = area > 0.0 ? 1.0 : -1.0;
    for (int k = 0; k < count; ++k) {
      const GridPoint& a = p[k];
      const GridPoint& b = p[(k + 1) % count];
      const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
      // Scaled to cells of distance from the edge.
      const double len = std::max(std::sqrt(dx * dx + dy * dy), 1e-12);
      ea[k] = -orient * dy / len;
      eb[k] = orient * dx / len;
      ec[k] = orient * (dy * a.x - dx * a.y) / len;
      inverseEa[k] = ea[k] != 0.0 ? 1.0 / ea[k] : 0.0;
    }
  }

  // Calls visit(row, first, last) for each row's run of cells wholly inside
  // (touching == false) or touching the polygon grown by `grow` cells; stops
  // when visit returns false. A flat polygon touches the cells of its extent.
  template <class Visit>
  bool rows(int width, int height, bool touching, double grow, Visit visit) const {
    const double y0 = std::max(ymin - grow, -1.0), y1 = std::min(ymax + grow, static_cast<double>(height));
    const int row0 = std::max(0, static_cast<int>(std::floor(y0)));
    const int row1 =
        std::min(height - 1, touching ? static_cast<int>(std::floor(y1)) : static_cast<int>(std::ceil(y1)) - 1);
    const double colLo = touching ? std::floor(std::max(xmin - grow, -1.0)) : 0.0;
    const double colHi = touching ? std::floor(std::min(xmax + grow, static_cast<double>(width))) : width - 1.0;
    for (int j = row0; j <= row1; ++j) {
      double lo = std::max(0.0, colLo), hi = std::min(width - 1.0, colHi);
      for (int k = 0; k < edges && lo <= hi && !flat; ++k) {
        // Inside: the edge's value at the cell's worst corner must be >= 0;
        // touching: at its best corner, >= -grow.
        const bool upper = (eb[k] < 0.0) != touching;
        const double rest = eb[k] * (upper ? j + 1 : j) + ec[k] + (touching ? grow : 0.0);
        const double right = touching ? 1.0 : 0.0;  // x' = i + right where ea > 0
        if (ea[k] > 0.0)
          lo = std::max(lo, std::ceil(-rest * inverseEa[k] - right));
        else if (ea[k] < 0.0)
          hi = std::min(hi, std::floor(-rest * inverseEa[k] - (1.0 - right)));
        else if (rest < 0.0)
          hi = -1.0;
      }
      if (lo <= hi && !visit(j, static_cast<int>(lo), static_cast<int>(hi))) return false;
    }
    return true;
  }

  // The plane's depth at the corner of cell (i, j) where it is farthest or nearest.
  double farthest(int i, int j) const { return dzdx * (i + (dzdx > 0.0)) + dzdy * (j + (dzdy > 0.0)) + dz0; }
  double nearest(int i, int j) const { return dzdx * (i + (dzdx < 0.0)) + dzdy * (j + (dzdy < 0.0)) + dz0; }
};

void OcclusionBuffer::begin(const Mat4& viewProj, const Vec3& cameraPos, int width, int height) {
  viewProj_ = viewProj;
  camera_ = cameraPos;
  width_ = std::clamp((width + kCellPixels - 1) / kCellPixels, 1, kMaxCells);
  height_ = std::clamp((height + kCellPixels - 1) / kCellPixels, 1, kMaxCells);
  depth_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), kEmpty);
  tilesWide_ = (width_ + kTileCells - 1) / kTileCells;
  tilesHigh_ = (height_ + kTileCells - 1) / kTileCells;
  tiles_.assign(static_cast<std::size_t>(tilesWide_) * static_cast<std::size_t>(tilesHigh_), kEmpty);
  tileStale_.assign(tiles_.size(), 0);
}

float OcclusionBuffer::tileDepth(int ti, int tj) const {
  const std::size_t t =
      static_cast<std::size_t>(tj) * static_cast<std::size_t>(tilesWide_) + static_cast<std::size_t>(ti);
  if (tileStale_[t]) {
    float farthest = -kEmpty;
    const int i0 = ti * kTileCells, i1 = std::min(width_, i0 + kTileCells);
    const int j0 = tj * kTileCells, j1 = std::min(height_, j0 + kTileCells);
    for (int j = j0; j < j1; ++j)
      for (int i = i0; i < i1; ++i) farthest = std::max(farthest, depthAt(i, j));
    tiles_[t] = farthest;
    tileStale_[t] = 0;
  }
  return tiles_[t];
}

bool OcclusionBuffer::tilesNearer(int i0, int i1, int j0, int j1, float limit) const {
  for (int tj = j0 / kTileCells; tj <= j1 / kTileCells; ++tj)
    for (int ti = i0 / kTileCells; ti <= i1 / kTileCells; ++ti)
      if (!(tileDepth(ti, tj) < limit)) return false;
  return true;
}

bool OcclusionBuffer::finite(const GridPoint& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

OcclusionBuffer::GridPoint OcclusionBuffer::toGrid(const Vec4& c) const {
  return {(c.x / c.w + 1.0f) * 0.5f * static_cast<float>(width_),
          (c.y / c.w + 1.0f) * 0.5f * static_cast<float>(height_), c.z / c.w};
}

void OcclusionBuffer::addOccluder(const Mat4& model, const Vec3& center, const Vec3& halfSize) {
  if (depth_.empty()) return;
  const PlacedBox box(model, center, halfSize);
  const ClipCorners c(viewProj_, box);
  for (int f = 0; f < 6; ++f) {
    if (box.facing(f, camera_) <= 0.0f) continue;
    int idx[4];
    PlacedBox::faceCorners(f, idx);
    const Vec4 face[4] = {c.clip[idx[0]], c.clip[idx[1]], c.clip[idx[2]], c.clip[idx[3]]};
    drawFace(face);
  }
}

// Clipped to the near and far planes as the rasteriser clips it, projected,
// and each cell wholly inside it given the farthest depth its plane has over
// the cell (depth is affine across the screen for a plane, so that is at one
// of the cell's corners).
void OcclusionBuffer::drawFace(const Vec4 (&face)[4]) {
  Vec4 nearClipped[5], clipped[6];
  const int n = clipPolygon(face, 4, Vec4(0, 0, 1, 1), nearClipped);
  const int m = clipPolygon(nearClipped, n, Vec4(0, 0, -1, 1), clipped);
  if (m < 3) return;
  GridPoint points[6];
  for (int i = 0; i < m; ++i) {
    // A near plane at the eye (no depth range) leaves nothing to project,
    // and a broken placement (not finite) nothing to trust.
    if (!(clipped[i].w > 1e-6f)) return;
    points[i] = toGrid(clipped[i]);
    if (!finite(points[i])) return;
  }
  const Polygon poly(points, m);
  if (poly.flat) return;
  // Nothing to do where all it covers is already nearer than all of it.
  if (tilesNearer(cell(poly.xmin, width_), cell(poly.xmax, width_), cell(poly.ymin, height_), cell(poly.ymax, height_),
                  static_cast<float>(poly.zmin)))
    return;
  poly.rows(width_, height_, false, 0.0, [&](int j, int i0, int i1) {
    unsigned char* stale = tileStale_.data() + static_cast<std::size_t>(j / kTileCells) * tilesWide_;
    std::fill(stale + i0 / kTileCells, stale + i1 / kTileCells + 1, 1);
    float* row = depth_.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(width_);
    keepNearer(row + i0, i1 - i0 + 1, static_cast<float>(poly.farthest(i0, j)), static_cast<float>(poly.dzdx));
    return true;
  });
}

// Whatever the box holds is seen, at a pixel, no nearer than where the ray
// enters the box: through one of its faces towards the camera. So each such
// face is checked over the cells it may touch, against the nearest its plane
// comes within the cell (and never nearer than its nearest corner).
//
// A box that reaches behind the near plane (a floor running under the eye,
// the wall of the next room running past it) is checked by the parts of its
// faces in front of that plane, as the rasteriser draws them. That holds
// only where every ray enters the box in front of the plane: where a ray is
// already inside the box as it crosses it, the rasteriser shows whatever is
// at the plane. So the box's cut through the near plane must lie off the
// grid, as it does unless the box passes within a few centimetres of the eye.
bool OcclusionBuffer::hides(const Mat4& model, const Vec3& center, const Vec3& halfSize) const {
  if (depth_.empty()) return false;
  const PlacedBox box(model, center, halfSize);
  const ClipCorners corners(viewProj_, box);
  float front[8];  // >= 0 in front of the near plane
  bool reachesBehind = false;
  for (int i = 0; i < 8; ++i) {
    front[i] = corners.clip[i].z + corners.clip[i].w;
    if (!std::isfinite(front[i]) || !std::isfinite(corners.clip[i].w)) return false;
    reachesBehind |= front[i] < 0.0f;
  }
  if (reachesBehind) return cutIsOffGrid(corners.clip, front) && facesHidden(box, corners.clip);
  GridPoint g[8];
  double xmin = std::numeric_limits<double>::max(), ymin = xmin, zmin = xmin;
  double xmax = std::numeric_limits<double>::lowest(), ymax = xmax;
  for (int i = 0; i < 8; ++i) {
    const Vec4& c = corners.clip[i];
    if (!(c.w > 1e-6f)) return false;
    g[i] = toGrid(c);
    if (!finite(g[i])) return false;
    xmin = std::min(xmin, static_cast<double>(g[i].x));
    xmax = std::max(xmax, static_cast<double>(g[i].x));
    ymin = std::min(ymin, static_cast<double>(g[i].y));
    ymax = std::max(ymax, static_cast<double>(g[i].y));
    zmin = std::min(zmin, static_cast<double>(g[i].z));
  }
  if (xmax < 0.0 || ymax < 0.0 || xmin > width_ || ymin > height_) return false;
  // Hidden at once where the tiles over its extent are all nearer than its
  // nearest corner.
  if (tilesNearer(cell(xmin - kObjectGrowth, width_), cell(xmax + kObjectGrowth, width_),
                  cell(ymin - kObjectGrowth, height_), cell(ymax + kObjectGrowth, height_),
                  static_cast<float>(zmin) - kDepthMargin))
    return true;
  return facesHidden(box, corners.clip);
}

// Where the box's edges cross the near plane, with half a cell to spare for
// rounding, all off the grid on one side (a cut around the whole view, as
// when the eye is inside the box, has corners on every side).
bool OcclusionBuffer::cutIsOffGrid(const Vec4 (&clip)[8], const float (&front)[8]) const {
  double xmin = std::numeric_limits<double>::max(), ymin = xmin;
  double xmax = std::numeric_limits<double>::lowest(), ymax = xmax;
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 3; ++k) {
      const int j = i | (1 << k);
      if (j == i || (front[i] < 0.0f) == (front[j] < 0.0f)) continue;
      const Vec4 p = clip[i] + (clip[j] - clip[i]) * (front[i] / (front[i] - front[j]));
      if (!(p.w > 1e-6f)) return false;
      const GridPoint q = toGrid(p);
      if (!finite(q)) return false;
      xmin = std::min(xmin, static_cast<double>(q.x));
      xmax = std::max(xmax, static_cast<double>(q.x));
      ymin = std::min(ymin, static_cast<double>(q.y));
      ymax = std::max(ymax, static_cast<double>(q.y));
    }
  return xmax < -kObjectGrowth || ymax < -kObjectGrowth || xmin > width_ + kObjectGrowth ||
         ymin > height_ + kObjectGrowth;
}

// Every face turned towards the camera (only one plainly turned away is
// passed over: a flat box's are not) behind the occluders over the cells it
// may touch, each clipped at the near plane as the rasteriser clips it.
bool OcclusionBuffer::facesHidden(const PlacedBox& box, const Vec4 (&clip)[8]) const {
  for (int f = 0; f < 6; ++f) {
    if (box.facing(f, camera_) < 0.0f) continue;
    int idx[4];
    PlacedBox::faceCorners(f, idx);
    const Vec4 face[4] = {clip[idx[0]], clip[idx[1]], clip[idx[2]], clip[idx[3]]};
    Vec4 kept[5];
    // A face wholly in front of the near plane keeps its corners as they are.
    const int m = clipPolygon(face, 4, Vec4(0, 0, 1, 1), kept);
    if (m < 3) continue;  // wholly behind the near plane: none of it is drawn
    GridPoint points[5];
    for (int i = 0; i < m; ++i) {
      if (!(kept[i].w > 1e-6f)) return false;
      points[i] = toGrid(kept[i]);
      if (!finite(points[i])) return false;
    }
    const Polygon poly(points, m);
    const bool hidden = poly.rows(width_, height_, true, kObjectGrowth, [&](int j, int i0, int i1) {
      const float* row = depth_.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(width_);
      const auto floor = static_cast<float>(poly.zmin) - kDepthMargin;
      if (poly.flat) return allNearer(row + i0, i1 - i0 + 1, floor, floor, 0.0f);
      return allNearer(row + i0, i1 - i0 + 1, floor, static_cast<float>(poly.nearest(i0, j)) - kDepthMargin,
                       static_cast<float>(poly.dzdx));
    });
    if (!hidden) return false;
  }
  return true;
}

}  // namespace hush::render
