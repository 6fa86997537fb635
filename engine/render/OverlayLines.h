#pragma once
// What the developer overlay draws over the 3D view: the game's debug lines
// (an enemy's senses, its path) and, on request, the navigation mesh as a
// wireframe, projected through the camera that draws the view and clipped
// at its near plane.

#include <utility>
#include <vector>

#include "engine/math/Math.h"

namespace hush {
class Camera;
class DebugDraw;
}  // namespace hush

namespace hush::render {

struct OverlayLine {
  Vec2 from, to;  // pixels, from the top-left corner
  Color color;
};

std::vector<OverlayLine> projectOverlayLines(const Camera& camera, const DebugDraw* debug,
                                             const std::vector<std::pair<Vec3, Vec3>>* navEdges, int width,
                                             int height);

}  // namespace hush::render
