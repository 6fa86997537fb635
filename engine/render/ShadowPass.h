#pragma once
// The shadowed spot light's depth map: the casters it sees, drawn from the
// light into a square depth texture that the lit pass compares against.

#include "engine/render/GlProgram.h"
#include "engine/render/RenderStats.h"

namespace hush::render {

struct SceneView;

class ShadowPass {
 public:
  explicit ShadowPass(const GlProgram& depth) : depth_(depth) {}
  ~ShadowPass();
  ShadowPass(const ShadowPass&) = delete;
  ShadowPass& operator=(const ShadowPass&) = delete;

  // Draws the map when the view has a shadowed spot light, then binds the
  // window's framebuffer (0) again: the map comes before the frame's target
  // is chosen. `size` is rounded down to a power of two.
  void draw(const SceneView& view, int size, RenderStats& stats);
  unsigned texture() const { return tex_; }
  int size() const { return size_; }

 private:
  void ensure(int size);

  const GlProgram& depth_;
  unsigned fbo_ = 0, tex_ = 0;
  int size_ = 0;
};

}  // namespace hush::render
