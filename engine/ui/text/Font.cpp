/*
 * Opens font files with FreeType and answers glyph, metric and bitmap queries from the one face
 * each Font owns. That face has a single current size and a single glyph slot, so advance() and
 * rasterize() set the size before loading a glyph, and each load overwrites the last. Advances are
 * cached per size and glyph; bitmaps are rendered anew on each call.
 */
#include "engine/ui/text/Font.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/level/AssetLoaders.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace hush::ui {

namespace {

FT_Library library() {
  // One library for the program's run, used from the main thread only.
  static FT_Library lib = [] {
    // If this throws, the static stays uninitialised and the next call tries again.
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) throw std::runtime_error("FreeType could not start");
    return l;
  }();
  return lib;
}

}  // namespace

struct Font::Face {
  FT_Face face = nullptr;
  int sizeSet = 0;
  ~Face() {
    if (face) FT_Done_Face(face);
  }
  // Remembers the last size to skip repeated FreeType calls. Change the size only through here, or
  // sizeSet no longer matches the face.
  void setSize(int px) {
    if (sizeSet == px) return;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px));
    sizeSet = px;
  }
};

std::shared_ptr<Font> Font::load(const std::filesystem::path& file) {
  static std::uint32_t nextId = 1;
  std::shared_ptr<Font> font(new Font());
  font->face_ = std::make_unique<Face>();
  if (FT_New_Face(library(), file.string().c_str(), 0, &font->face_->face) != 0 || !font->face_->face)
    throw std::runtime_error("not a readable font file: " + file.string());
  // Outlines are needed because any pixel size may be asked for, and the metrics divide by
  // units_per_EM. A throw here still closes the face through ~Face.
  if (!FT_IS_SCALABLE(font->face_->face)) throw std::runtime_error("not a scalable font: " + file.string());
  FT_Select_Charmap(font->face_->face, FT_ENCODING_UNICODE);
  font->file_ = file;
  font->id_ = nextId++;
  return font;
}

Font::~Font() = default;

std::uint32_t Font::glyphIndex(char32_t c) const { return FT_Get_Char_Index(face_->face, static_cast<FT_ULong>(c)); }

// Scales font units to pixels: 800 units in a 1000-unit em at size 20 give 16.
float Font::ascender(int pixelSize) const {
  const FT_Face f = face_->face;
  return static_cast<float>(f->ascender) * pixelSize / f->units_per_EM;
}

float Font::descender(int pixelSize) const {
  const FT_Face f = face_->face;
  // FreeType stores the descender as negative below the baseline, hence the sign change.
  return static_cast<float>(-f->descender) * pixelSize / f->units_per_EM;
}

// One pixel up to size 24, then in proportion: size 48 gives 2.
float Font::emboldenWidth(int pixelSize) { return std::max(1.0f, pixelSize / 24.0f); }

float Font::advance(std::uint32_t glyph, int pixelSize) const {
  // Size in the high 32 bits, glyph in the low, so no two pairs share a key.
  const std::uint64_t key = (static_cast<std::uint64_t>(pixelSize) << 32) | glyph;
  if (auto it = advances_.find(key); it != advances_.end()) return it->second;
  face_->setSize(pixelSize);
  float adv = 0.0f;
  if (FT_Load_Glyph(face_->face, glyph, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) == 0)
    adv = static_cast<float>(face_->face->glyph->advance.x) / 64.0f;
  // A glyph that fails to load is cached too, with advance 0.
  advances_.emplace(key, adv);
  return adv;
}

Font::Bitmap Font::rasterize(std::uint32_t glyph, int pixelSize, bool embolden) const {
  Bitmap out;
  face_->setSize(pixelSize);
  if (FT_Load_Glyph(face_->face, glyph, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0) return out;
  FT_GlyphSlot slot = face_->face->glyph;
  if (embolden && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    // FreeType lengths here are in 1/64 pixel: 2 pixels become 128.
    const FT_Pos strength = static_cast<FT_Pos>(emboldenWidth(pixelSize) * 64.0f);
    FT_Outline_Embolden(&slot->outline, strength);
    // Embolden grows the outline on both sides; keep the left side bearing.
    FT_Outline_Translate(&slot->outline, strength / 2, 0);
  }
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return out;
  const FT_Bitmap& bm = slot->bitmap;
  out.width = static_cast<int>(bm.width);
  out.height = static_cast<int>(bm.rows);
  out.left = slot->bitmap_left;
  out.top = slot->bitmap_top;
  out.coverage.resize(static_cast<std::size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y) {
    // Rows are pitch bytes apart, which may exceed the width, so each is copied separately into
    // the tightly packed result.
    const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
    std::copy(row, row + out.width, out.coverage.begin() + static_cast<std::ptrdiff_t>(y) * out.width);
  }
  return out;
}

HUSH_REGISTER_ASSET_LOADER(Font, Font::load)

}  // namespace hush::ui
