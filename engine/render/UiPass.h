#pragma once
// The interface: draw lists in screen pixels on top of the 3D view, with
// straight alpha, clip rectangles and the lists' own textures. Also
// stretches a 3D view drawn below full size over the screen, and draws the
// canvases placed in the scene, depth-tested against it.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/GlProgram.h"
#include "engine/render/GpuCache.h"
#include "engine/render/RenderStats.h"
#include "engine/ui/UiDrawList.h"

namespace hush::render {

class UiPass {
 public:
  explicit UiPass(bool gles) : program_(shaderSource("ui"), gles), sceneProgram_(shaderSource("worldui"), gles) {}
  void draw(const ui::UiDrawList& list, int width, int height, GpuCache& cache, RenderStats& stats);
  // With the scene's depth buffer bound; tested against it, not written.
  void drawInScene(const ui::WorldUiList& canvas, const Mat4& viewProj, GpuCache& cache, RenderStats& stats);
  // Draws the texture's corner of u by v over the whole screen, unblended.
  void stretch(unsigned texture, float u, float v, int width, int height);
  // Whether one of the lists hides the whole screen behind an opaque quad
  // (a full-screen video or cover), so that nothing drawn before shows.
  bool coversScreen(const std::vector<const ui::UiDrawList*>& lists, int width, int height);

 private:
  void bind(const ui::UiVertex* vertices, std::size_t vertexCount, const std::uint32_t* indices, std::size_t indexCount,
            int width, int height);
  void upload(const ui::UiVertex* vertices, std::size_t vertexCount, const std::uint32_t* indices,
              std::size_t indexCount);
  // The list's commands with a program bound; clip rectangles apply with the screen's height (0: none).
  void drawCommands(const ui::UiDrawList& list, int clipHeight, GpuCache& cache, RenderStats& stats);

  bool opaque(const std::shared_ptr<const Image>& image);

  GlProgram program_;
  GlProgram sceneProgram_;
  StreamBuffers buffers_;
  struct Opacity {
    std::uint64_t version;
    bool opaque;
  };
  std::unordered_map<std::uint64_t, Opacity> opacity_;  // by image, for the version seen
};

}  // namespace hush::render
