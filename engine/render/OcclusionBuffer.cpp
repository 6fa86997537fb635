#include "engine/render/OcclusionBuffer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hush::render {
namespace {

constexpr float kEmpty = std::numeric_limits<float>::infinity();

// Corner i of a box: bit 0 picks +x, bit 1 +y, bit 2 +z.
Vec3 boxCorner(const Vec3& center, const Vec3& halfSize, int i) {
  return center + halfSize * Vec3((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f);
}

// The corners of the face of the box across `axis` on its `positive` side,
// in order around it.
void faceCorners(int axis, bool positive, int (&out)[4]) {
  const int u = (axis + 1) % 3, v = (axis + 2) % 3;
  const int base = positive ? 1 << axis : 0;
  out[0] = base;
  out[1] = base | 1 << u;
  out[2] = base | 1 << u | 1 << v;
  out[3] = base | 1 << v;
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

}  // namespace

void OcclusionBuffer::begin(const Mat4& viewProj, const Vec3& cameraPos, int width, int height) {
  viewProj_ = viewProj;
  camera_ = cameraPos;
  width_ = std::clamp((width + kCellPixels - 1) / kCellPixels, 1, kMaxCells);
  height_ = std::clamp((height + kCellPixels - 1) / kCellPixels, 1, kMaxCells);
  depth_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), kEmpty);
}

OcclusionBuffer::GridPoint OcclusionBuffer::toGrid(const Vec4& c) const {
  return {(c.x / c.w + 1.0f) * 0.5f * static_cast<float>(width_),
          (c.y / c.w + 1.0f) * 0.5f * static_cast<float>(height_), c.z / c.w};
}

void OcclusionBuffer::addOccluder(const Mat4& model, const Vec3& center, const Vec3& halfSize) {
  if (depth_.empty()) return;
  Vec3 world[8];
  Vec4 clip[8];
  for (int i = 0; i < 8; ++i) {
    world[i] = Vec3(model * Vec4(boxCorner(center, halfSize, i), 1.0f));
    clip[i] = viewProj_ * Vec4(world[i], 1.0f);
  }
  const Vec3 boxCenter = Vec3(model * Vec4(center, 1.0f));
  for (int axis = 0; axis < 3; ++axis) {
    for (const bool positive : {false, true}) {
      int idx[4];
      faceCorners(axis, positive, idx);
      const Vec3& p0 = world[idx[0]];
      Vec3 normal = glm::cross(world[idx[1]] - p0, world[idx[3]] - p0);
      // Outward is away from the box's middle; a flat box has no outside.
      const float outward = glm::dot(normal, 0.5f * (p0 + world[idx[2]]) - boxCenter);
      if (std::abs(outward) <= 1e-12f) continue;
      if (outward < 0.0f) normal = -normal;
      if (glm::dot(normal, camera_ - p0) <= 0.0f) continue;
      const Vec4 face[4] = {clip[idx[0]], clip[idx[1]], clip[idx[2]], clip[idx[3]]};
      drawFace(face);
    }
  }
}

// Clipped to the near and far planes as the rasteriser clips it, projected.
void OcclusionBuffer::drawFace(const Vec4 (&face)[4]) {
  Vec4 nearClipped[5], clipped[6];
  const int n = clipPolygon(face, 4, Vec4(0, 0, 1, 1), nearClipped);
  const int m = clipPolygon(nearClipped, n, Vec4(0, 0, -1, 1), clipped);
  if (m < 3) return;
  GridPoint points[6];
  for (int i = 0; i < m; ++i) {
    // A near plane at the eye (no depth range) leaves nothing to project.
    if (!(clipped[i].w > 1e-6f)) return;
    points[i] = toGrid(clipped[i]);
  }
  fillConvex(points, m);
}

// Marks the cells lying wholly inside the convex polygon, each with the
// farthest depth its plane has over the cell (depth is affine across the
// screen for a plane, so that is at one of the cell's corners).
void OcclusionBuffer::fillConvex(const GridPoint* p, int count) {
  double area = 0.0, nx = 0.0, ny = 0.0, nz = 0.0, cx = 0.0, cy = 0.0, cz = 0.0;
  double ymin = p[0].y, ymax = p[0].y;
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
    ymin = std::min(ymin, static_cast<double>(a.y));
    ymax = std::max(ymax, static_cast<double>(a.y));
  }
  if (std::abs(area) < 1e-6 || std::abs(nz) < 1e-12) return;
  const double orient = area > 0.0 ? 1.0 : -1.0;
  cx /= count;
  cy /= count;
  cz /= count;
  const double dzdx = -nx / nz, dzdy = -ny / nz, dz0 = cz - dzdx * cx - dzdy * cy;

  // Edge k is inside where ea*x + eb*y + ec >= 0.
  double ea[6], eb[6], ec[6];
  for (int k = 0; k < count; ++k) {
    const GridPoint& a = p[k];
    const GridPoint& b = p[(k + 1) % count];
    const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    ea[k] = -orient * dy;
    eb[k] = orient * dx;
    ec[k] = orient * (dy * a.x - dx * a.y);
  }
  const int row0 = std::max(0, static_cast<int>(std::floor(std::max(ymin, -1.0))));
  const int row1 = std::min(height_ - 1, static_cast<int>(std::ceil(std::min(ymax, static_cast<double>(height_)))) - 1);
  const double last = static_cast<double>(width_ - 1);
  for (int j = row0; j <= row1; ++j) {
    double lo = 0.0, hi = last;
    for (int k = 0; k < count && lo <= hi; ++k) {
      // The edge's value at the cell's worst corner in y, then in x.
      const double rest = eb[k] * (eb[k] < 0.0 ? j + 1 : j) + ec[k];
      if (ea[k] > 0.0)
        lo = std::max(lo, std::ceil(-rest / ea[k]));
      else if (ea[k] < 0.0)
        hi = std::min(hi, std::floor(-rest / ea[k]) - 1.0);
      else if (rest < 0.0)
        hi = -1.0;
    }
    if (lo > hi) continue;
    const int i0 = static_cast<int>(lo), i1 = static_cast<int>(hi);
    const double rowDepth = dzdy * (dzdy > 0.0 ? j + 1 : j) + dz0 + (dzdx > 0.0 ? dzdx : 0.0);
    float* row = depth_.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(width_);
    const auto start = static_cast<float>(rowDepth + dzdx * i0);
    const auto step = static_cast<float>(dzdx);
    for (int i = i0; i <= i1; ++i) row[i] = std::min(row[i], start + step * static_cast<float>(i - i0));
  }
}

bool OcclusionBuffer::hides(const Mat4& model, const Vec3& center, const Vec3& halfSize) const {
  if (depth_.empty()) return false;
  const Mat4 m = viewProj_ * model;
  float xmin = std::numeric_limits<float>::max(), ymin = xmin, zmin = xmin;
  float xmax = std::numeric_limits<float>::lowest(), ymax = xmax;
  for (int i = 0; i < 8; ++i) {
    const Vec4 c = m * Vec4(boxCorner(center, halfSize, i), 1.0f);
    if (c.z + c.w < 0.0f || !(c.w > 1e-6f)) return false;
    const GridPoint g = toGrid(c);
    xmin = std::min(xmin, g.x);
    xmax = std::max(xmax, g.x);
    ymin = std::min(ymin, g.y);
    ymax = std::max(ymax, g.y);
    zmin = std::min(zmin, g.z);
  }
  // Every cell the box may touch, and one more all round for the rounding of
  // its edges.
  const float w = static_cast<float>(width_), h = static_cast<float>(height_);
  if (xmax < -1.0f || ymax < -1.0f || xmin > w || ymin > h) return false;
  const auto cell = [](float v, float size) { return static_cast<int>(std::floor(std::clamp(v, -1.0f, size))); };
  const int i0 = std::max(0, cell(xmin, w) - 1), i1 = std::min(width_ - 1, cell(xmax, w) + 1);
  const int j0 = std::max(0, cell(ymin, h) - 1), j1 = std::min(height_ - 1, cell(ymax, h) + 1);
  const float limit = zmin - kDepthMargin;
  for (int j = j0; j <= j1; ++j) {
    const float* row = depth_.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(width_);
    for (int i = i0; i <= i1; ++i)
      if (!(row[i] < limit)) return false;
  }
  return true;
}

}  // namespace hush::render
