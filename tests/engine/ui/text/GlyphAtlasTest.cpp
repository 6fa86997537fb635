/*
 * Checks how rasterized glyphs are packed into a shared one-channel image, cached, and kept usable
 * when the atlas grows or starts over. storedCoverage() reads a glyph back through its texture
 * coordinates, so a comparison with the font's own bitmap tests position and pixels together.
 * Coordinates hold only for the atlas generation they were taken from and must be looked up again
 * once it changes.
 */
#include <gtest/gtest.h>

#include "TextTestSupport.h"

using namespace hush;
using namespace hush::ui;

namespace {

// The reference owns nothing, so it relies on the standard set keeping the font alive after this
// call.
const Font& arabicFont() { return *FontSet::standard()->choose(0xFEB3, false).font; }

// Coverage of a glyph as stored in the atlas, row by row.
std::vector<std::uint8_t> storedCoverage(const GlyphAtlas& atlas, const GlyphAtlas::Glyph& g) {
  const Image& img = *atlas.image();
  // Turns the texture coordinate back into a whole pixel, for example 0.25 of a width of 128 into
  // 32. Rounding keeps a tiny float error from landing on the neighbouring pixel.
  const int x0 = static_cast<int>(std::lround(g.uvMin.x * img.width()));
  const int y0 = static_cast<int>(std::lround(g.uvMin.y * img.height()));
  std::vector<std::uint8_t> out;
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x) out.push_back(img.alphaAt(x0 + x, y0 + y));
  return out;
}

TEST(GlyphAtlas, GlyphsAreStoredAsOneChannelOfCoverageAndCached) {
  GlyphAtlas atlas(128);
  const Font& font = arabicFont();
  const std::uint32_t seen = font.glyphIndex(0xFEB3);
  const std::uint64_t version = atlas.image()->version();
  const GlyphAtlas::Glyph g = atlas.glyph(font, seen, 40, false);
  ASSERT_GT(g.width, 0);
  EXPECT_GT(atlas.image()->version(), version);
  EXPECT_EQ(storedCoverage(atlas, g), font.rasterize(seen, 40, false).coverage);
  // A byte a pixel, here and once grown: the renderer draws it as white with that alpha.
  EXPECT_EQ(atlas.image()->channels(), 1);
  EXPECT_EQ(atlas.image()->pixels().size(), 128u * 128u);

  const std::size_t count = atlas.glyphCount();
  const std::uint64_t after = atlas.image()->version();
  atlas.glyph(font, seen, 40, false);
  EXPECT_EQ(atlas.glyphCount(), count);
  // An unchanged version shows that the second request was served from the cache without writing
  // to the image.
  EXPECT_EQ(atlas.image()->version(), after);
  // Another size or faux bold is another glyph.
  atlas.glyph(font, seen, 41, false);
  atlas.glyph(font, seen, 40, true);
  // Size 41 and the faux bold at size 40 add one entry each.
  EXPECT_EQ(atlas.glyphCount(), count + 2);
}

TEST(GlyphAtlas, GrowsWhenFullAndKeepsTheGlyphsItHolds) {
  GlyphAtlas atlas(64, 1024);
  const Font& font = arabicFont();
  const std::uint32_t first = font.glyphIndex(0xFEB3);
  const std::vector<std::uint8_t> expected = font.rasterize(first, 48, false).coverage;
  atlas.glyph(font, first, 48, false);
  const std::uint64_t generation = atlas.generation();
  // Over a hundred glyphs at size 48 cannot fit into 64 by 64 pixels, so the atlas has to grow on
  // the way.
  for (char32_t c = 0xFE8D; c < 0xFEF4; ++c) atlas.glyph(font, font.glyphIndex(c), 48, false);
  EXPECT_GT(atlas.image()->width(), 64);
  EXPECT_EQ(atlas.image()->channels(), 1);
  EXPECT_EQ(atlas.image()->pixels().size(),
            static_cast<std::size_t>(atlas.image()->width()) * static_cast<std::size_t>(atlas.image()->height()));
  EXPECT_GT(atlas.generation(), generation);
  // Looked up again after growing: same pixels at the new coordinates.
  EXPECT_EQ(storedCoverage(atlas, atlas.glyph(font, first, 48, false)), expected);
}

TEST(GlyphAtlas, AFullAtlasAtItsLargestSizeStartsOverAndLayoutsStayCorrect) {
  GlyphAtlas atlas(64, 128);
  const Font& latin = *FontSet::standard()->choose(U'A', false).font;
  // Uses up space first, so that the layout below runs out of room while it is being built.
  for (char32_t c = U'A'; c <= U'Z'; ++c) atlas.glyph(latin, latin.glyphIndex(c), 24, false);
  const std::uint64_t before = atlas.generation();
  TextLayoutOptions o;
  o.style.size = 24;
  const std::u32string text = U"\uFEB3\uFEE0\uFE8E\uFEE1 abcdefghij";
  TextLayoutResult r = TextLayout::build(std::u32string_view(text), o, *FontSet::standard(), atlas);
  EXPECT_GT(atlas.generation(), before);
  // The result carries the generation its quads belong to; a match means their coordinates fit the
  // atlas as it is now.
  EXPECT_EQ(r.atlasGeneration, atlas.generation());
  // The text has 15 characters, four Arabic forms, a space and ten Latin letters; the space needs
  // no quad.
  EXPECT_EQ(r.quads.size(), 14u);
  // Whatever was thrown away, every quad of the result points at its own glyph.
  for (const GlyphQuad& q : r.quads) {
    GlyphAtlas::Glyph g;
    g.uvMin = q.uvMin;
    // The size is taken from the quad itself, which works because one layout unit equals one atlas
    // pixel here.
    g.width = static_cast<int>(q.max.x - q.min.x);
    g.height = static_cast<int>(q.max.y - q.min.y);
    int ink = 0;
    for (auto v : storedCoverage(atlas, g)) ink += v;
    EXPECT_GT(ink, 0) << static_cast<unsigned>(q.c);
  }
}

}  // namespace
