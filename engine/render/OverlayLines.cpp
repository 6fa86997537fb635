/*
 * Turns world-space segments into coloured pixel segments for the overlay. One projector is built
 * from the camera and the view size, and navigation edges, then debug lines, pass through it;
 * either source may be null. Segments wholly behind the camera are dropped.
 */
#include "engine/render/OverlayLines.h"

#include "engine/core/DebugDraw.h"
#include "engine/render/Camera.h"

namespace hush::render {

namespace {

const Color kNavEdge{0.2f, 0.9f, 1.0f, 0.35f};
constexpr float kNearW = 1e-3f;

struct Projector {
  Mat4 viewProjection;
  float width, height;

  // Clips the segment to the part in front of the camera; false when none is.
  bool project(const Vec3& a, const Vec3& b, OverlayLine& out) const {
    Vec4 ca = viewProjection * Vec4(a, 1.0f), cb = viewProjection * Vec4(b, 1.0f);
    if (ca.w < kNearW && cb.w < kNearW) return false;
    // Moves the end behind the camera along the segment to w = kNearW, so the later division never
    // meets zero or a negative w. With w of -1 and 3 the step is 1.001 / 4, about a quarter of the
    // way. The other end is in front here, so the divisor is positive.
    if (ca.w < kNearW) ca = ca + (cb - ca) * ((kNearW - ca.w) / (cb.w - ca.w));
    if (cb.w < kNearW) cb = cb + (ca - cb) * ((kNearW - cb.w) / (ca.w - cb.w));
    out.from = toPixels(ca);
    out.to = toPixels(cb);
    return true;
  }
  Vec2 toPixels(const Vec4& c) const {
    // Clip y points up and pixel y down, hence the minus: y / w = 1 lands on row 0.
    return {(0.5f + 0.5f * c.x / c.w) * width, (0.5f - 0.5f * c.y / c.w) * height};
  }
};

}  // namespace

std::vector<OverlayLine> projectOverlayLines(const Camera& camera, const DebugDraw* debug,
                                             const std::vector<std::pair<Vec3, Vec3>>* navEdges, int width,
                                             int height) {
  std::vector<OverlayLine> out;
  const Projector p{camera.projectionMatrix() * camera.viewMatrix(), static_cast<float>(width),
                    static_cast<float>(height)};
  OverlayLine l;
  if (navEdges) {
    for (const auto& [a, b] : *navEdges) {
      l.color = kNavEdge;
      if (p.project(a, b, l)) out.push_back(l);
    }
  }
  if (debug) {
    for (const DebugDraw::Line& d : debug->lines()) {
      l.color = d.color;
      if (p.project(d.from, d.to, l)) out.push_back(l);
    }
  }
  return out;
}

}  // namespace hush::render
