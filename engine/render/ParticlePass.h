#pragma once
// Particles: each playing emitter's billboards, farthest emitter first,
// blended over the lit scene without writing depth.

#include <vector>

#include "engine/render/GlProgram.h"
#include "engine/render/GpuCache.h"
#include "engine/render/RenderStats.h"

namespace hush {
class ParticleEmitter;
}

namespace hush::render {

struct RenderLists;
struct SceneView;

class ParticlePass {
 public:
  explicit ParticlePass(bool gles) : program_(shaderSource("particle"), gles) {}
  void draw(const SceneView& view, const RenderLists& lists, GpuCache& cache, RenderStats& stats);

 private:
  void fill(const ParticleEmitter& emitter, const SceneView& view);

  GlProgram program_;
  StreamBuffers buffers_;
  std::vector<float> vertices_;
  std::vector<std::uint32_t> indices_;
};

}  // namespace hush::render
