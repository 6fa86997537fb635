#pragma once
// Lines and wire spheres that game code draws for the developer overlay
// (what an enemy sees, where it walks). Shapes live for a given number of
// seconds of game time, or for the current frame only. Nothing is kept
// while no overlay asks for them, so game code may draw unconditionally.
//
//   if (auto* dd = DebugDraw::of(world())) dd->line(eye, hit, Color{0, 1, 0, 1}, 0.2f);

#include <vector>

#include "engine/core/WorldSystem.h"
#include "engine/math/Math.h"

namespace hush {

class DebugDraw : public WorldSystem {
 public:
  struct Line {
    Vec3 from, to;
    Color color;
    double until;  // game time; shapes drawn for the frame only end at the next frame
  };

  // The world's debug drawing while an overlay collects it, else null.
  static DebugDraw* of(const World& world);

  bool collecting = false;  // set by the overlay while it is shown

  void line(const Vec3& from, const Vec3& to, const Color& color, float seconds = 0.0f);
  // Three circles about the axes.
  void wireSphere(const Vec3& center, float radius, const Color& color, float seconds = 0.0f);
  void polyline(const std::vector<Vec3>& points, const Color& color, float seconds = 0.0f);

  const std::vector<Line>& lines() const { return lines_; }

  bool runsIn(FrameStage stage) const override { return stage == FrameStage::Input; }
  // Drops what has run its time, at the start of each frame.
  void run(FrameStage stage, World& world) override;

 private:
  double now_ = 0.0;
  std::vector<Line> lines_;
};

}  // namespace hush
