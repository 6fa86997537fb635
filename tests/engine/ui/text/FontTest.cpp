/*
 * Checks that the standard font files are found and that a FontSet picks the right one for each
 * character, including bold, per-character fallback and a level's own font. choose() returns a
 * font together with a glyph index, and fileOf() reduces that to a file name for comparison. The
 * expectations name concrete Noto and DejaVu files, so they depend on those fonts being installed.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TextTestSupport.h"
#include "engine/level/AssetLoaders.h"
#include "engine/ui/text/Font.h"
#include "engine/ui/text/FontLocator.h"

using namespace hush;
using namespace hush::ui;

namespace {

// Gives "none" for a missing font, so a failed choice shows up as a plain mismatch and not as a
// null access.
std::string fileOf(const FontSet::Choice& c) { return c.font ? c.font->file().filename().string() : "none"; }

// Every form the shaper produces: the 40 letters' four forms, the lam-alef
// ligatures, the base letters it leaves alone, and the Arabic-Indic digits.
std::vector<char32_t> shaperOutput() {
  std::vector<char32_t> cps = {0x06A9, 0x0643, 0x064A, 0xFEF5, 0xFEF7, 0xFEF9};
  for (char32_t c = 0xFE80; c <= 0xFEF4; ++c) cps.push_back(c);
  for (char32_t c :
       {0xFB56, 0xFB57, 0xFB58, 0xFB59, 0xFB7A, 0xFB7B, 0xFB7C, 0xFB7D, 0xFB8A, 0xFB8B, 0xFB92, 0xFB93, 0xFB94, 0xFB95})
    cps.push_back(c);
  for (char32_t c = 0x0660; c <= 0x0669; ++c) cps.push_back(c);
  return cps;
}

TEST(Fonts, TheStandardFilesAreFound) {
  for (FontRole role : {FontRole::Arabic, FontRole::Latin, FontRole::Fallback}) {
    const auto path = FontLocator::find(role);
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << FontLocator::fileName(role);
    EXPECT_EQ(path.filename().string(), FontLocator::fileName(role));
  }
}

TEST(Fonts, RunTimeSearchFindsAFontInNestedFolders) {
  // The first folder does not exist and must be skipped without ending the search. A file that is
  // found nowhere gives an empty path.
  const auto found = FontLocator::search("DejaVuSans.ttf", {"/nonexistent", "/usr/share/fonts"});
  EXPECT_EQ(found.filename(), "DejaVuSans.ttf");
  EXPECT_TRUE(FontLocator::search("NoSuchFont.ttf", {"/usr/share/fonts"}).empty());
}

TEST(Fonts, ShapedPersianAndArabicIndicDigitsComeFromTheArabicFontWithRealGlyphs) {
  auto set = FontSet::standard();
  for (char32_t c : shaperOutput()) {
    const FontSet::Choice ch = set->choose(c, false);
    EXPECT_EQ(fileOf(ch), "NotoNaskhArabic-Regular.ttf") << std::hex << static_cast<unsigned>(c);
    // Glyph 0 is a font's missing glyph box, so the right file name alone would not prove that the
    // character can be drawn.
    EXPECT_NE(ch.glyph, 0u) << std::hex << static_cast<unsigned>(c);
  }
}

TEST(Fonts, TheArabicFontCoversBothPresentationFormBlocks) {
  auto set = FontSet::standard();
  int missing = 0;
  // Both ends of the range are included. Each gap is reported with its code point and the loop
  // goes on, so one run lists them all.
  auto check = [&](char32_t from, char32_t to) {
    for (char32_t c = from; c <= to; ++c)
      if (set->choose(c, false).glyph == 0) ++missing, ADD_FAILURE() << std::hex << static_cast<unsigned>(c);
  };
  check(0xFB50, 0xFBB1);  // Forms-A: Persian, Urdu and other letters
  check(0xFBD3, 0xFBE9);
  check(0xFE70, 0xFE74);  // Forms-B (U+FE75 is unassigned)
  check(0xFE76, 0xFEFC);
  EXPECT_EQ(missing, 0);
}

TEST(Fonts, LatinFallsBackPerCharacterAndBoldUsesTheBoldFiles) {
  auto set = FontSet::standard();
  EXPECT_EQ(fileOf(set->choose(U'H', false)), "NotoSans-Regular.ttf");
  EXPECT_EQ(fileOf(set->choose(U'7', false)), "NotoSans-Regular.ttf");
  // Noto Sans has no chess pieces; DejaVu Sans does.
  EXPECT_EQ(fileOf(set->choose(U'\u265E', false)), "DejaVuSans.ttf");
  const auto bold = set->choose(U'H', true);
  EXPECT_EQ(fileOf(bold), "NotoSans-Bold.ttf");
  // A real bold file was chosen, so the glyph must not be thickened a second time.
  EXPECT_FALSE(bold.fauxBold);
  EXPECT_EQ(fileOf(set->choose(0xFEB3, true)), "NotoNaskhArabic-Bold.ttf");
}

TEST(Fonts, WithoutABoldFileBoldIsDrawnEmboldened) {
  FontSet set;
  // The null second argument leaves this set without a bold Latin file, and that is what forces
  // the faux bold below.
  set.addLatin(Font::load(FontLocator::find(FontRole::Latin)), nullptr);
  const auto ch = set.choose(U'l', true);
  ASSERT_TRUE(ch.fauxBold);
  // Glyph and size are the same in both calls, so any difference comes from the emboldening flag.
  const Font::Bitmap regular = ch.font->rasterize(ch.glyph, 32, false);
  const Font::Bitmap bold = ch.font->rasterize(ch.glyph, 32, true);
  EXPECT_GT(bold.width, regular.width);
  int inkRegular = 0, inkBold = 0;
  for (auto v : regular.coverage) inkRegular += v;
  for (auto v : bold.coverage) inkBold += v;
  // Comparing summed coverage shows that the strokes got heavier, not just that the bitmap got
  // wider.
  EXPECT_GT(inkBold, inkRegular * 1.1);
}

TEST(Fonts, ALevelFontIsTriedFirstAndTheStandardFontsFillIn) {
  // Loaded the way level data loads it: as an asset by path.
  auto own = AssetLoaders::load<Font>(FontLocator::find(FontRole::Fallback));
  ASSERT_NE(own, nullptr);
  // withPrimary() gives back a set of its own; the shared standard set must go on choosing as
  // before, which the last check confirms.
  auto set = FontSet::standard()->withPrimary(own);
  EXPECT_EQ(fileOf(set->choose(U'H', false)), "DejaVuSans.ttf");
  EXPECT_EQ(fileOf(set->choose(0xFEB3, false)), "DejaVuSans.ttf");               // it has these forms too
  EXPECT_EQ(fileOf(set->choose(0xFB50, false)), "NotoNaskhArabic-Regular.ttf");  // it lacks this one
  EXPECT_TRUE(set->choose(U'H', true).fauxBold);                                 // no bold file given with it
  // The standard set itself is untouched.
  EXPECT_EQ(fileOf(FontSet::standard()->choose(U'H', false)), "NotoSans-Regular.ttf");
}

TEST(Fonts, AFileThatIsNoFontIsRefused) {
  // This source file exists and can be read, so the refusal is about its content; the next line
  // covers a path that cannot be opened.
  EXPECT_THROW(Font::load(HUSH_SOURCE_DIR "/tests/engine/ui/text/FontTest.cpp"), std::runtime_error);
  EXPECT_THROW(Font::load("/nonexistent/font.ttf"), std::runtime_error);
}

}  // namespace
