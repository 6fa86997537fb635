#pragma once
// Glyph bitmaps rasterised on demand into one image of coverage (one
// channel, drawn as white with that alpha). Glyphs are packed in shelves; when the image is
// full it grows (its pixels are kept, so earlier texture coordinates scale
// with it) and generation() changes so that users rebuild their quads.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/level/Image.h"
#include "engine/math/Math.h"

namespace hush::ui {

class Font;

class GlyphAtlas {
 public:
  struct Glyph {
    Vec2 uvMin{0.0f}, uvMax{0.0f};  // texture coordinates, v down from the top row
    int width = 0, height = 0;      // bitmap size in pixels (0 for blank glyphs)
    int left = 0, top = 0;          // from pen and baseline, as Font::Bitmap
  };

  explicit GlyphAtlas(int initialSize = 256, int maxSize = 4096);

  // Rasterises on first use. The reference lives until the next call.
  const Glyph& glyph(const Font& font, std::uint32_t glyphIndex, int pixelSize, bool fauxBold);

  const std::shared_ptr<Image>& image() const { return image_; }
  // Changes whenever texture coordinates handed out before become stale.
  std::uint64_t generation() const { return generation_; }
  std::size_t glyphCount() const { return glyphs_.size(); }

  // The atlas that text components share.
  static GlyphAtlas& shared();

 private:
  struct Slot {
    int x = 0, y = 0;
    Glyph glyph;
  };
  bool place(int w, int h, int& x, int& y);
  void grow();
  void reset();
  void refreshUvs();

  static constexpr int kPadding = 2;  // keeps filtering of scaled text from sampling neighbours
  std::shared_ptr<Image> image_;
  int maxSize_;
  std::uint64_t generation_ = 1;
  std::unordered_map<std::uint64_t, Slot> glyphs_;
  struct Shelf {
    int y, height, x;
  };
  std::vector<Shelf> shelves_;
  int shelfBottom_ = 0;
};

}  // namespace hush::ui
