#pragma once
// What the renderer drew in its last frame, for the developer overlay and
// benchmarks.

namespace hush::render {

struct RenderStats {
  int drawCalls = 0;
  int triangles = 0;
  int lights = 0;
  bool shadowMap = false;
  bool shadowMapKept = false;           // the map of the frame before still held: nothing it sees moved
  int sceneWidth = 0, sceneHeight = 0;  // pixels the 3D view was drawn at
  int litVariants = 0;                  // lit shader variants built so far
  int occluded = 0;                     // renderers in view left out as hidden behind walls
};

}  // namespace hush::render
