#pragma once
// Draws a world: the main camera's view of every mesh renderer, lit by the
// scene's lights (the shadowed spot light first gets its shadow map), with
// ambient light and fog from the render settings, then outlines, particles
// and finally user-interface draw lists on top. Needs a current GL context
// (see Window); holds the GPU copies of meshes and images it has drawn.
// Each pass lives in its own file; this one orders them and owns the
// target a reduced-size 3D view is drawn into.

#include <functional>
#include <memory>
#include <vector>

#include "engine/level/Image.h"
#include "engine/render/RenderStats.h"
#include "engine/ui/UiDrawList.h"

namespace hush {
class World;
}

namespace hush::render {

class Renderer {
 public:
  explicit Renderer(bool gles);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  using Stats = RenderStats;

  // Draws into the window's framebuffer (0), of the given size in pixels;
  // UI lists are drawn in order on top of the 3D view. The scene is what the
  // world's render system lists (nothing without one).
  void render(const World& world, int width, int height, const std::vector<const ui::UiDrawList*>& uiLists);
  // Called once in every render, after the view's culling and the shadow
  // map's draw calls and before anything else: the place to show the frame
  // before, so that the GPU starts on this one's shadow map while that one
  // is shown.
  std::function<void()> beforeWindowDraws;
  // The current framebuffer's pixels, row 0 at the top.
  std::shared_ptr<Image> readPixels(int width, int height) const;
  const Stats& stats() const;

  int shadowMapSize = 1024;
  // Canvases placed in the scene, drawn depth-tested after its geometry.
  const std::vector<ui::WorldUiList>* worldUi = nullptr;
  // Fraction of the screen's width and height the 3D view is drawn at (the
  // interface is always drawn at full size).
  float renderScale = 1.0f;
  // Leaves out renderers that walls, floors and doors hide entirely (the
  // picture is the same; the rasteriser is spared them). Off for comparing.
  bool occlusionCulling = true;
  // Draws an object that a light reaches only in part in pieces, each with
  // the lights that reach it there (the same picture, less shading). Off
  // for comparing.
  bool splitByLights = true;
  // Has the lit shader's vertex stage hand each draw's constants (material,
  // lights, fog) to the fragment stage as flat inputs rather than uniforms:
  // the same picture, and on a software rasteriser, which reads a uniform
  // there once for every pixel, about a fifth less work. On by itself on
  // one that has inputs enough; on a GPU extra inputs cost memory and
  // uniforms nothing.
  bool flatLitConstants = false;
  // Has the lit pass hand its draws to the driver in batches of this many
  // renderers (0: all at once, when the frame is submitted). A software
  // rasteriser starts on draws only once they are flushed, so without it its
  // threads wait while the main thread makes the whole pass's calls; a tiled
  // GPU would instead write out and read back its tiles at every flush. 8 on
  // a software rasteriser, 0 elsewhere.
  int litRenderersPerFlush = 0;
  // Keeps the shadow map of the frame before when the light and every caster
  // it sees are where they were (the same picture; a player standing still
  // costs no shadow pass). Off for comparing.
  bool keepStillShadowMap = true;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace hush::render
