#pragma once
// Geometry of the user interface for one frame, drawn by the renderer on top
// of the 3D view in command order. Positions are pixels with the origin at
// the top-left of the screen; colours are straight (not premultiplied) alpha.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/level/Image.h"
#include "engine/math/Math.h"

namespace hush::ui {

struct UiVertex {
  Vec2 position;  // pixels, origin top-left
  Vec2 uv;
  Color color;  // straight alpha
};

struct UiDrawCommand {
  std::shared_ptr<const hush::Image> texture;  // null = plain white
  std::uint32_t firstIndex = 0, indexCount = 0;
  bool clip = false;
  Vec4 clipRect{};  // x, y, w, h in pixels
};

struct UiDrawList {
  std::vector<UiVertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<UiDrawCommand> commands;

  void clear();

  // Appends a quad (corners in order bottom-left, top-left, top-right,
  // bottom-right in pixels; uv in the same order) and merges it into the last
  // command when that draws the same texture with the same clipping.
  void addQuad(const Vec2 corners[4], const Vec2 uvs[4], const Color& color,
               const std::shared_ptr<const hush::Image>& texture);
  // Sets the clip rectangle for the quads that follow (w <= 0 disables).
  void setClip(bool clip, const Vec4& rect = {});

 private:
  bool clip_ = false;
  Vec4 clipRect_{};
};

// A canvas placed in the scene: its geometry in the canvas's own units
// (x right, y down from its pivot, as the screen list has it), drawn by the
// renderer through localToWorld, depth-tested against the 3D view.
struct WorldUiList {
  Mat4 localToWorld{1.0f};
  UiDrawList list;
};

}  // namespace hush::ui
