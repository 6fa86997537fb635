#pragma once
// One font file opened through FreeType: which characters it has, line
// metrics and advances at a pixel size, and glyph bitmaps (coverage only).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/reflect/Codec.h"

namespace hush::ui {

class Font {
 public:
  // Throws std::runtime_error when the file cannot be opened as a font.
  static std::shared_ptr<Font> load(const std::filesystem::path& file);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::filesystem::path& file() const { return file_; }
  // Unique in the program's run; glyph caches key on it.
  std::uint32_t id() const { return id_; }

  // 0 when the font has no glyph for the character.
  std::uint32_t glyphIndex(char32_t c) const;
  bool hasGlyph(char32_t c) const { return glyphIndex(c) != 0; }

  // In pixels at the given pixel size (the em square's height).
  float ascender(int pixelSize) const;
  float descender(int pixelSize) const;  // positive: depth below the baseline
  // Horizontal advance of a glyph; emboldened glyphs are wider by emboldenWidth().
  float advance(std::uint32_t glyph, int pixelSize) const;
  static float emboldenWidth(int pixelSize);

  struct Bitmap {
    int width = 0, height = 0;
    int left = 0;                        // from the pen position to the bitmap's left edge
    int top = 0;                         // from the baseline up to the bitmap's top row
    std::vector<std::uint8_t> coverage;  // width * height, top row first
  };
  Bitmap rasterize(std::uint32_t glyph, int pixelSize, bool embolden) const;

 private:
  Font() = default;
  struct Face;
  std::unique_ptr<Face> face_;
  std::filesystem::path file_;
  std::uint32_t id_ = 0;
  mutable std::unordered_map<std::uint64_t, float> advances_;
};

}  // namespace hush::ui

// Level data names font files by path (a .ttf or .otf inside the level folder).
HUSH_REFLECT_ASSET(hush::ui::Font)
