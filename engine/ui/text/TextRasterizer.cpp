/*
 * Draws a finished layout into an image on the CPU, copying atlas pixels one to one rather than
 * scaling them. Each quad gives a size, a source corner and a colour; every covered pixel is then
 * blended over what the target holds. The layout must still match its atlas, since the coordinates
 * are read against the atlas's current size.
 */
#include "engine/ui/text/TextRasterizer.h"

#include <algorithm>
#include <cmath>

namespace hush::ui {
namespace {
constexpr std::uint8_t kWhite[3] = {255, 255, 255};
}  // namespace

void TextRasterizer::draw(const TextLayoutResult& layout, Image& target, Vec2 offset, Color tint) {
  if (!layout.texture) return;
  const Image& atlas = *layout.texture;
  for (const GlyphQuad& q : layout.quads) {
    const int w = static_cast<int>(std::lround(q.max.x - q.min.x));
    const int h = static_cast<int>(std::lround(q.max.y - q.min.y));
    // Turns the coordinate back into a pixel column: 22 / 512 on an atlas 512 wide gives 22.
    const int ax = static_cast<int>(std::lround(q.uvMin.x * atlas.width()));
    const int ay = static_cast<int>(std::lround(q.uvMin.y * atlas.height()));
    const float cr = q.color.r * tint.r, cg = q.color.g * tint.g, cb = q.color.b * tint.b, ca = q.color.a * tint.a;
    for (int y = 0; y < h; ++y) {
      // Italic glyphs lean: shift each row between the bottom and top shifts.
      const float t = h > 1 ? static_cast<float>(y) / (h - 1) : 0.0f;
      // With a top shift of 4, a bottom shift of 0 and 21 rows, row 10 moves by 2.
      const float shift = q.topShift + (q.bottomShift - q.topShift) * t;
      const int ty = static_cast<int>(std::lround(offset.y + q.min.y)) + y;
      if (ty < 0 || ty >= target.height()) continue;
      for (int x = 0; x < w; ++x) {
        const int tx = static_cast<int>(std::lround(offset.x + q.min.x + shift)) + x;
        if (tx < 0 || tx >= target.width() || ax + x >= atlas.width() || ay + y >= atlas.height()) continue;
        // A coverage atlas is white; an RGBA one has its own colour.
        const std::uint8_t* s = atlas.channels() == 1 ? kWhite : atlas.at(ax + x, ay + y);
        const float a = atlas.alphaAt(ax + x, ay + y) / 255.0f * ca;
        if (a <= 0.0f) continue;
        std::uint8_t* d = target.at(tx, ty);
        const float da = d[3] / 255.0f;
        // Colour is stored unmultiplied by alpha, hence the division by this in blend. Over a
        // fully transparent pixel the result is the pure source colour, not a darkened one.
        const float oa = a + da * (1.0f - a);
        auto blend = [&](std::uint8_t dst, float src) {
          const float v = (src * s[0] / 255.0f * a + dst / 255.0f * da * (1.0f - a)) / std::max(oa, 1e-6f);
          return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
        };
        d[0] = blend(d[0], cr);
        d[1] = blend(d[1], cg);
        d[2] = blend(d[2], cb);
        d[3] = static_cast<std::uint8_t>(std::clamp(oa, 0.0f, 1.0f) * 255.0f + 0.5f);
      }
    }
  }
  target.markChanged();
}

}  // namespace hush::ui
