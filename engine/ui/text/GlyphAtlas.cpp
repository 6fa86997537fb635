/*
 * Glyphs are cached by font, size, boldness and index, and a miss rasterises the bitmap, finds it
 * a spot and copies it in. The spot comes from rows called shelves. When no shelf has room the
 * image doubles, and at its largest size the whole cache is emptied and packing starts again.
 * Growing and emptying both raise the generation, because texture coordinates given out before no
 * longer match the image.
 */
#include "engine/ui/text/GlyphAtlas.h"

#include <algorithm>
#include <cstring>

#include "engine/ui/text/Font.h"

namespace hush::ui {

GlyphAtlas::GlyphAtlas(int initialSize, int maxSize)
    : image_(std::make_shared<Image>(initialSize, initialSize, 1)), maxSize_(std::max(initialSize, maxSize)) {}

GlyphAtlas& GlyphAtlas::shared() {
  static GlyphAtlas atlas(512);
  return atlas;
}

const GlyphAtlas::Glyph& GlyphAtlas::glyph(const Font& font, std::uint32_t glyphIndex, int pixelSize, bool fauxBold) {
  // Bits 48 to 63 hold the font id, 33 to 47 the pixel size, 32 the bold flag and the low 32 the
  // glyph index, so the fields don't overlap.
  const std::uint64_t key = (static_cast<std::uint64_t>(font.id()) << 48) |
                            (static_cast<std::uint64_t>(pixelSize & 0x7FFF) << 33) |
                            (static_cast<std::uint64_t>(fauxBold) << 32) | glyphIndex;
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second.glyph;

  Font::Bitmap bm = font.rasterize(glyphIndex, pixelSize, fauxBold);
  Slot slot;
  slot.glyph.width = bm.width;
  slot.glyph.height = bm.height;
  slot.glyph.left = bm.left;
  slot.glyph.top = bm.top;
  if (bm.width > 0 && bm.height > 0) {
    if (!place(bm.width, bm.height, slot.x, slot.y)) {
      // A full atlas at its largest size starts over; the glyphs in use come
      // back on the next layout.
      reset();
      // After a reset this fails only for a glyph larger than the biggest image; it is cached with
      // size 0 and drawn as blank.
      if (!place(bm.width, bm.height, slot.x, slot.y)) bm.width = bm.height = slot.glyph.width = slot.glyph.height = 0;
    }
    Image& img = *image_;
    for (int y = 0; y < bm.height; ++y)
      std::memcpy(img.at(slot.x, slot.y + y), bm.coverage.data() + static_cast<std::size_t>(y) * bm.width,
                  static_cast<std::size_t>(bm.width));
    if (bm.width > 0) img.markChanged();
  }
  auto [it, inserted] = glyphs_.emplace(key, slot);
  // Computed after placing, since place() may have grown the image, and refreshUvs() only reaches
  // glyphs already in the map.
  const float w = static_cast<float>(image_->width()), h = static_cast<float>(image_->height());
  it->second.glyph.uvMin = {slot.x / w, slot.y / h};
  it->second.glyph.uvMax = {(slot.x + slot.glyph.width) / w, (slot.y + slot.glyph.height) / h};
  return it->second.glyph;
}

bool GlyphAtlas::place(int w, int h, int& x, int& y) {
  for (;;) {
    const int size = image_->width();
    // First shelf that is tall enough and has width left wins. In a 512 image a 20x30 glyph opens
    // a shelf at y 0 and the next shelf starts at y 32; a 28 pixel high glyph then fits beside the
    // first at x 22.
    for (Shelf& s : shelves_)
      if (h <= s.height && s.x + w + kPadding <= size) {
        x = s.x;
        y = s.y;
        s.x += w + kPadding;
        return true;
      }
    if (shelfBottom_ + h + kPadding <= image_->height() && w + kPadding <= size) {
      shelves_.push_back({shelfBottom_, h, w + kPadding});
      x = 0;
      y = shelfBottom_;
      shelfBottom_ += h + kPadding;
      return true;
    }
    if (image_->width() >= maxSize_) return false;
    grow();
  }
}

void GlyphAtlas::grow() {
  // Twice the size both ways; the old pixels go into the top-left quarter.
  const int oldW = image_->width(), oldH = image_->height();
  // Taken out before the resize because the row length changes: row y began at y * oldW and must
  // move to y * the new width.
  std::vector<std::uint8_t> old = std::move(image_->pixels());
  image_->resize(std::min(oldW * 2, maxSize_), std::min(oldH * 2, maxSize_));
  for (int y = 0; y < oldH; ++y)
    std::memcpy(image_->at(0, y), old.data() + static_cast<std::size_t>(y) * oldW, static_cast<std::size_t>(oldW));
  // Shelves keep their rows but may now run to the new width.
  refreshUvs();
  ++generation_;
}

void GlyphAtlas::reset() {
  glyphs_.clear();
  shelves_.clear();
  shelfBottom_ = 0;
  // Gaps between glyphs are not written when packing, so old coverage left there could bleed into
  // filtered text.
  std::fill(image_->pixels().begin(), image_->pixels().end(), std::uint8_t{0});
  image_->markChanged();
  ++generation_;
}

void GlyphAtlas::refreshUvs() {
  const float w = static_cast<float>(image_->width()), h = static_cast<float>(image_->height());
  for (auto& [key, s] : glyphs_) {
    s.glyph.uvMin = {s.x / w, s.y / h};
    s.glyph.uvMax = {(s.x + s.glyph.width) / w, (s.y + s.glyph.height) / h};
  }
}

}  // namespace hush::ui
