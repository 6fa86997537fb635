#include "engine/render/LightFootprint.h"

#include <algorithm>
#include <cmath>

#include "engine/render/BoxAxes.h"
#include "engine/render/PlacedBox.h"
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
// Nearer to the eye's plane than this, a point is taken as behind it.
constexpr float kNearW = 1e-3f;

// Rasterisers shade whole blocks of pixels: a seam inside a block would
// have both draws shade all of it.
PixelRect toBlocks(PixelRect r, const PixelRect& objectRect) {
  if (r.empty()) return r;
  constexpr int kBlock = 4;
  r.x0 -= r.x0 % kBlock;
  r.y0 -= r.y0 % kBlock;
  r.x1 += (kBlock - r.x1 % kBlock) % kBlock;
  r.y1 += (kBlock - r.y1 % kBlock) % kBlock;
  return r.intersect(objectRect);
}

}  // namespace

PixelRect PixelRect::intersect(const PixelRect& r) const {
  return {std::max(x0, r.x0), std::max(y0, r.y0), std::min(x1, r.x1), std::min(y1, r.y1)};
}

PixelRect PixelRect::unite(const PixelRect& r) const {
  if (empty()) return r;
  if (r.empty()) return *this;
  return {std::min(x0, r.x0), std::min(y0, r.y0), std::max(x1, r.x1), std::max(y1, r.y1)};
}

// Screen bounds of the part of a box (corner i has bit 0, 1, 2 for its x,
// y, z side) in front of the eye: the corners in front of it and the points
// where the edges cross to behind it.
PixelRect LightFootprint::projectBox(const Vec3 (&corners)[8]) const {
  Vec4 clip[8];
  for (int i = 0; i < 8; ++i) clip[i] = viewProj_ * Vec4(corners[i], 1.0f);
  Vec2 lo(1e30f), hi(-1e30f);
  auto add = [&](const Vec4& c) {
    const Vec2 ndc = Vec2(c) / c.w;
    lo = glm::min(lo, ndc);
    hi = glm::max(hi, ndc);
  };
  for (int i = 0; i < 8; ++i) {
    if (clip[i].w >= kNearW) add(clip[i]);
    for (const int bit : {1, 2, 4}) {
      if (i & bit) continue;
      const Vec4 &a = clip[i], &b = clip[i | bit];
      if ((a.w >= kNearW) == (b.w >= kNearW)) continue;
      add(a + (b - a) * ((kNearW - a.w) / (b.w - a.w)));
    }
  }
  if (lo.x > hi.x) return {};
  auto px = [](float ndc, int size) { return std::clamp((ndc * 0.5f + 0.5f) * static_cast<float>(size), -1e6f, 1e6f); };
  const PixelRect r{static_cast<int>(std::floor(px(lo.x, width_))) - kMargin,
                    static_cast<int>(std::floor(px(lo.y, height_))) - kMargin,
                    static_cast<int>(std::ceil(px(hi.x, width_))) + kMargin,
                    static_cast<int>(std::ceil(px(hi.y, height_))) + kMargin};
  return r.intersect({0, 0, width_, height_});
}

void LightFootprint::build(const Mat4& viewProj, int width, int height, const FrameLight* spot) {
  viewProj_ = viewProj;
  width_ = width;
  height_ = height;
  pieces_.clear();
  wideSpot_ = spot && spot->halfAngle >= 1.4f;
  if (!spot || wideSpot_) return;
  const float spread = std::tan(spot->halfAngle);
  const Vec3 d = spot->direction;
  const Vec3 u = glm::normalize(std::abs(d.y) < 0.9f ? glm::cross(d, Vec3(0, 1, 0)) : glm::cross(d, Vec3(1, 0, 0)));
  const Vec3 v = glm::cross(d, u);
  for (std::size_t i = 0; i + 1 < std::size(kPieceEnds); ++i) {
    const float a = kPieceEnds[i] * spot->range, b = kPieceEnds[i + 1] * spot->range;
    Piece& p = pieces_.emplace_back();
    for (int c = 0; c < 8; ++c) {
      const float t = (c & 4) ? b : a;
      p.corners[c] = spot->position + d * t + u * (((c & 1) ? t : -t) * spread) + v * (((c & 2) ? t : -t) * spread);
    }
    const float half = 0.5f * (b - a);
    const float far = b * spread;
    p.center = spot->position + d * (0.5f * (a + b));
    p.radius = std::sqrt(half * half + 2.0f * far * far);
    p.rect = projectBox(p.corners);
  }
}

PixelRect LightFootprint::objectRect(const DrawItem& it) const {
  return partRect(it, it.mesh->center - it.mesh->halfSize, it.mesh->center + it.mesh->halfSize);
}

PixelRect LightFootprint::partRect(const DrawItem& it, Vec3 lo, Vec3 hi) const {
  lo = glm::max(lo, it.mesh->center - it.mesh->halfSize);
  hi = glm::min(hi, it.mesh->center + it.mesh->halfSize);
  if (lo.x > hi.x || lo.y > hi.y || lo.z > hi.z) return {};
  return projectBox(PlacedBox(it.model, (lo + hi) * 0.5f, (hi - lo) * 0.5f).corners);
}

namespace {

// A world point in the mesh's own coordinates.
Vec3 local(const DrawItem& it, const BoxAxes& box, const Vec3& p) {
  const Vec3 along = box.along(p - it.center);
  return it.mesh->center + Vec3(along.x / box.length[0], along.y / box.length[1], along.z / box.length[2]);
}

}  // namespace

PixelRect LightFootprint::spotRect(const DrawItem& it, const PixelRect& objectRect) const {
  if (wideSpot_) return objectRect;
  const BoxAxes box(it.model);
  PixelRect lit;
  for (const Piece& p : pieces_) {
    if (boxDistance(it, p.center) > p.radius) continue;
    PixelRect part = p.rect;
    if (box.ok) {
      Vec3 lo(1e30f), hi(-1e30f);
      for (const Vec3& c : p.corners) {
        const Vec3 at = local(it, box, c);
        lo = glm::min(lo, at);
        hi = glm::max(hi, at);
      }
      part = part.intersect(partRect(it, lo, hi));
    }
    lit = lit.unite(part);
  }
  return toBlocks(lit, objectRect);
}

PixelRect LightFootprint::lightRect(const DrawItem& it, const FrameLight& light, const PixelRect& objectRect) const {
  if (light.type == FrameLight::Directional) return objectRect;
  const BoxAxes box(it.model);
  if (!box.ok) return objectRect;
  // Along each axis the sphere reaches no further than its section at the
  // box's nearest extent in the other two.
  const Vec3 at = local(it, box, light.position);
  float gap2[3];
  for (int k = 0; k < 3; ++k) {
    const float gap = std::max(0.0f, std::abs(at[k] - it.mesh->center[k]) - it.mesh->halfSize[k]) * box.length[k];
    gap2[k] = gap * gap;
  }
  Vec3 reach;
  for (int k = 0; k < 3; ++k) {
    const float left = light.range * light.range - gap2[(k + 1) % 3] - gap2[(k + 2) % 3];
    if (left < 0.0f) return {};
    reach[k] = std::sqrt(left) / box.length[k];
  }
  return toBlocks(partRect(it, at - reach, at + reach), objectRect);
}

}  // namespace hush::render
