#pragma once
// Draws a text layout into a CPU image: for tests that look at what a layout
// reads like, and for tools without a GPU. Glyphs are sampled from the
// layout's atlas and blended over the image (straight alpha).

#include "engine/level/Image.h"
#include "engine/math/Math.h"
#include "engine/ui/text/TextLayout.h"

namespace hush::ui {

class TextRasterizer {
 public:
  // offset: where the layout's top-left lands in the image. The quads'
  // colours are multiplied by tint.
  static void draw(const TextLayoutResult& layout, Image& target, Vec2 offset = {0, 0}, Color tint = {1, 1, 1, 1});
};

}  // namespace hush::ui
