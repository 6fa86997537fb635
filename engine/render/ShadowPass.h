#pragma once
// The shadowed spot light's depth map: the casters it sees, drawn from the
// light into a square depth texture that the lit pass compares against.

#include <cstdint>
#include <vector>

#include "engine/math/Math.h"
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
  // is chosen. `size` is rounded down to a power of two. A map that would be
  // drawn exactly as the one it holds (the same light's view, the same
  // casters' meshes in the same places) is kept: a player standing still
  // costs no shadow pass.
  void draw(const SceneView& view, int size, RenderStats& stats);
  unsigned texture() const { return tex_; }
  int size() const { return size_; }
  // Off: the map is drawn every frame (for comparing).
  bool keepWhenStill = true;

 private:
  void ensure(int size);
  // Whether the map already holds what this view's light sees; if not, notes
  // this view as what it is about to be drawn with.
  bool holds(const SceneView& view);

  struct Caster {
    std::uint64_t mesh;
    Mat4 model;
    bool operator==(const Caster&) const = default;
  };

  const GlProgram& depth_;
  unsigned fbo_ = 0, tex_ = 0;
  int size_ = 0;
  bool held_ = false;
  Mat4 heldViewProj_{1.0f};
  std::vector<Caster> heldCasters_, seen_;
};

}  // namespace hush::render
