#pragma once
// Outlines: each outlined object's silhouette is marked in the stencil
// buffer, then its hull, pushed out on screen, is drawn only outside it.

#include <vector>

#include "engine/render/GlProgram.h"
#include "engine/render/RenderStats.h"
#include "engine/render/SceneView.h"

namespace hush {
class Outline;
}

namespace hush::render {

class OutlinePass {
 public:
  OutlinePass(const GlProgram& depth, bool gles) : depth_(depth), hull_(shaderSource("outline"), gles) {}
  void draw(const SceneView& view, const RenderLists& lists, GpuCache& cache, RenderStats& stats);

 private:
  bool gatherParts(const Outline& outline, GpuCache& cache);

  const GlProgram& depth_;
  GlProgram hull_;
  std::vector<DrawItem> parts_;
};

}  // namespace hush::render
