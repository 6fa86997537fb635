#include "engine/render/SpotFootprint.h"

#include <algorithm>
#include <cmath>

#include "engine/render/SceneView.h"

namespace hush::render {
namespace {

// Pieces of the cone from its apex to its range, each about 1.4 times as
// long as the one before, so that each is bounded tightly.
constexpr float kPieceEnds[] = {0.0f,   0.0075f, 0.015f, 0.025f, 0.0375f, 0.055f, 0.08f,
                                0.115f, 0.165f,  0.235f, 0.335f, 0.475f,  0.675f, 1.0f};
// Pixels added around every rectangle: rasterised positions are
// interpolated, not exact.
constexpr int kMargin = 2;

}  // namespace

PixelRect PixelRect::intersect(const PixelRect& r) const {
  return {std::max(x0, r.x0), std::max(y0, r.y0), std::min(x1, r.x1), std::min(y1, r.y1)};
}

PixelRect PixelRect::unite(const PixelRect& r) const {
  if (empty()) return r;
  if (r.empty()) return *this;
  return {std::min(x0, r.x0), std::min(y0, r.y0), std::max(x1, r.x1), std::max(y1, r.y1)};
}

// Screen bounds of points; the whole view when one is too near the
// camera's plane to project.
PixelRect SpotFootprint::project(const Vec3* corners, int count) const {
  const PixelRect whole{0, 0, width_, height_};
  Vec2 lo(1e30f), hi(-1e30f);
  for (int i = 0; i < count; ++i) {
    const Vec4 c = viewProj_ * Vec4(corners[i], 1.0f);
    if (c.w < 1e-3f) return whole;
    const Vec2 ndc = Vec2(c) / c.w;
    lo = glm::min(lo, ndc);
    hi = glm::max(hi, ndc);
  }
  auto px = [](float ndc, int size) { return (ndc * 0.5f + 0.5f) * static_cast<float>(size); };
  const PixelRect r{static_cast<int>(std::floor(std::max(-1e6f, px(lo.x, width_)))) - kMargin,
                    static_cast<int>(std::floor(std::max(-1e6f, px(lo.y, height_)))) - kMargin,
                    static_cast<int>(std::ceil(std::min(1e6f, px(hi.x, width_)))) + kMargin,
                    static_cast<int>(std::ceil(std::min(1e6f, px(hi.y, height_)))) + kMargin};
  return r.intersect(whole);
}

void SpotFootprint::build(const FrameLight& spot, const Mat4& viewProj, int width, int height) {
  viewProj_ = viewProj;
  width_ = width;
  height_ = height;
  pieces_.clear();
  // Past this the pieces' bounds grow useless; one piece covers everything.
  const float spread = spot.halfAngle < 1.4f ? std::tan(spot.halfAngle) : 1e6f;
  const Vec3 d = spot.direction;
  const Vec3 u = glm::normalize(std::abs(d.y) < 0.9f ? glm::cross(d, Vec3(0, 1, 0)) : glm::cross(d, Vec3(1, 0, 0)));
  const Vec3 v = glm::cross(d, u);
  for (std::size_t i = 0; i + 1 < std::size(kPieceEnds); ++i) {
    const float a = kPieceEnds[i] * spot.range, b = kPieceEnds[i + 1] * spot.range;
    Vec3 corners[8];
    int n = 0;
    for (const float t : {a, b}) {
      const Vec3 c = spot.position + d * t;
      const float r = t * spread;
      for (const float su : {-1.0f, 1.0f})
        for (const float sv : {-1.0f, 1.0f}) corners[n++] = c + u * (su * r) + v * (sv * r);
    }
    const float half = 0.5f * (b - a);
    const float far = b * spread;
    pieces_.push_back({spot.position + d * (0.5f * (a + b)), std::sqrt(half * half + 2.0f * far * far),
                       spread < 1e5f ? project(corners, 8) : PixelRect{0, 0, width, height}});
  }
}

PixelRect SpotFootprint::objectRect(const DrawItem& it) const {
  Vec3 corners[8];
  int n = 0;
  for (const float sx : {-1.0f, 1.0f})
    for (const float sy : {-1.0f, 1.0f})
      for (const float sz : {-1.0f, 1.0f})
        corners[n++] = Vec3(it.model * Vec4(it.mesh->center + it.mesh->halfSize * Vec3(sx, sy, sz), 1.0f));
  return project(corners, 8);
}

PixelRect SpotFootprint::litRect(const DrawItem& it, const PixelRect& objectRect) const {
  PixelRect lit;
  for (const Piece& p : pieces_)
    if (boxDistance(it, p.center) <= p.radius) lit = lit.unite(p.rect);
  if (lit.empty()) return lit;
  // Rasterisers shade whole blocks of pixels: a seam inside a block would
  // have both draws shade all of it.
  constexpr int kBlock = 4;
  lit.x0 -= lit.x0 % kBlock;
  lit.y0 -= lit.y0 % kBlock;
  lit.x1 += (kBlock - lit.x1 % kBlock) % kBlock;
  lit.y1 += (kBlock - lit.y1 % kBlock) % kBlock;
  return lit.intersect(objectRect);
}

}  // namespace hush::render
