/*
 * Collects coloured line segments for an overlay, each stamped with the game time at which it
 * ends. Spheres and polylines are broken into calls of line, which counts from the time that run
 * last stored; run also drops the expired lines. While collecting is off, nothing is added and run
 * empties the list.
 */
#include "engine/core/DebugDraw.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SystemInstallers.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace hush {

namespace {
constexpr int kCircleSegments = 24;
}

DebugDraw* DebugDraw::of(const World& world) {
  DebugDraw* dd = world.system<DebugDraw>();
  return dd && dd->collecting ? dd : nullptr;
}

void DebugDraw::line(const Vec3& from, const Vec3& to, const Color& color, float seconds) {
  if (!collecting) return;
  // A frame-only shape ends before the next frame's game time.
  lines_.push_back({from, to, color, now_ + std::max(0.0f, seconds)});
}

void DebugDraw::wireSphere(const Vec3& center, float radius, const Color& color, float seconds) {
  if (!collecting) return;
  // 24 steps of 15 degrees each, so a sphere costs 72 lines; step 24 lands back on the start and
  // closes the circle.
  const float step = 2.0f * 3.14159265f / kCircleSegments;
  for (int axis = 0; axis < 3; ++axis) {
    auto at = [&](int i) {
      const float a = step * static_cast<float>(i);
      const float c = std::cos(a) * radius, s = std::sin(a) * radius;
      if (axis == 0) return center + Vec3(0, c, s);
      if (axis == 1) return center + Vec3(c, 0, s);
      return center + Vec3(c, s, 0);
    };
    for (int i = 0; i < kCircleSegments; ++i) line(at(i), at(i + 1), color, seconds);
  }
}

void DebugDraw::polyline(const std::vector<Vec3>& points, const Color& color, float seconds) {
  for (std::size_t i = 1; i < points.size(); ++i) line(points[i - 1], points[i], color, seconds);
}

void DebugDraw::run(FrameStage, World& world) {
  now_ = world.time().time;
  if (!collecting) {
    lines_.clear();
    return;
  }
  // Strictly less: a frame-only line drawn at time 2.0 has until 2.0 and goes once now_ passes
  // that.
  std::erase_if(lines_, [this](const Line& l) { return l.until < now_; });
}

HUSH_INSTALL_SYSTEMS(installDebugDraw, 5) { world.addSystem<DebugDraw>(); }

}  // namespace hush
