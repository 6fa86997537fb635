#include <gtest/gtest.h>

#include <cmath>

#include "TextTestSupport.h"

using namespace hush;
using namespace hush::ui;
using namespace hush::ui::testing;

namespace {

// سلام Hush ١٢٣  (logical order; digits Arabic-Indic as the shaper gives them)
const std::u32string kMixed = kSalam + U" Hush " + U"\u0661\u0662\u0663";
constexpr int kHush = 5;     // index of 'H'
constexpr int kDigits = 10;  // index of the first digit

TEST(TextLayout, RightToLeftLineReadsFromTheRightWithLatinWordAndDigitsInReadingOrder) {
  TextLayoutResult r = layoutOf(kMixed, rtlOptions());
  ASSERT_EQ(r.lines.size(), 1u);
  ASSERT_EQ(r.quads.size(), 11u);  // two spaces draw nothing

  // The first logical letter is rightmost, the Persian word runs right to left.
  for (const GlyphQuad& q : r.quads) EXPECT_LE(centreX(q), centreX(*quadOf(r, 0))) << int(q.c);
  for (int i = 1; i < 4; ++i) EXPECT_LT(centreX(*quadOf(r, i)), centreX(*quadOf(r, i - 1)));
  // The Latin word and the number read left to right inside the line.
  for (int i = kHush + 1; i < kHush + 4; ++i) EXPECT_GT(centreX(*quadOf(r, i)), centreX(*quadOf(r, i - 1)));
  for (int i = kDigits + 1; i < kDigits + 3; ++i) EXPECT_GT(centreX(*quadOf(r, i)), centreX(*quadOf(r, i - 1)));
  // Words follow each other right to left: number, Latin word, Persian word.
  EXPECT_LT(centreX(*quadOf(r, kDigits + 2)), centreX(*quadOf(r, kHush)));
  EXPECT_LT(centreX(*quadOf(r, kHush + 3)), centreX(*quadOf(r, 3)));
  EXPECT_EQ(visualIndices(r), (std::vector<int>{10, 11, 12, 5, 6, 7, 8, 3, 2, 1, 0}));
}

TEST(TextLayout, EuropeanDigitsAndPunctuationKeepTheirPlaceInARightToLeftLine) {
  // "سلام 2026!" : the number reads 2026, the final '!' ends up leftmost.
  TextLayoutResult r = layoutOf(kSalam + U" 2026!", rtlOptions());
  EXPECT_EQ(drawnText(r), U"!2026" + std::u32string(U"\uFEE1\uFE8E\uFEE0\uFEB3"));
}

TEST(TextLayout, BracketsAreMirroredInsideRightToLeftRuns) {
  TextLayoutResult r = layoutOf(U"(" + kMan + U")", rtlOptions());
  // Logical "(" opens the Persian run on its right: drawn as ")" on the right.
  ASSERT_EQ(r.quads.size(), 4u);
  EXPECT_EQ(r.quads.front().c, U'(');
  EXPECT_EQ(r.quads.front().charIndex, 3);
  EXPECT_EQ(r.quads.back().c, U')');
  EXPECT_EQ(r.quads.back().charIndex, 0);
  // And the glyphs drawn are the mirrored ones.
  TextLayoutOptions ltr;
  ltr.style.size = 32;
  EXPECT_EQ(r.quads.back().uvMin, layoutOf(U")", ltr).quads[0].uvMin);
  EXPECT_EQ(r.quads.front().uvMin, layoutOf(U"(", ltr).quads[0].uvMin);
}

TEST(TextLayout, LeftToRightModeKeepsLogicalOrderAndStillRunsArabicRightToLeft) {
  TextLayoutOptions o;
  o.style.size = 32;
  TextLayoutResult r = layoutOf(U"Hi " + kMan, o);
  EXPECT_EQ(visualIndices(r), (std::vector<int>{0, 1, 4, 3}));
}

TEST(TextLayout, WrappingKeepsWordsWholeAndOrdersLinesTopToBottom) {
  const std::u32string words[] = {kSalam, kKetab, kMan, U"Hush", kSalam, kKetab, U"\u0661\u0662"};
  std::u32string text;
  std::vector<std::pair<int, int>> ranges;  // logical [first, end) of each word
  for (const auto& w : words) {
    if (!text.empty()) text += U' ';
    ranges.push_back({static_cast<int>(text.size()), static_cast<int>(text.size() + w.size())});
    text += w;
  }
  const float width = 140.0f;
  TextLayoutResult r = layoutOf(text, rtlOptions(width));
  ASSERT_GE(r.lines.size(), 3u);

  for (const TextLine& l : r.lines) EXPECT_LE(l.width, width + 0.5f);
  for (std::size_t i = 1; i < r.lines.size(); ++i) {
    EXPECT_GT(r.lines[i].top, r.lines[i - 1].top);
    EXPECT_GT(r.lines[i].first, r.lines[i - 1].first);
  }
  for (auto [first, end] : ranges) {
    const int line = quadOf(r, first)->line;
    for (int k = first; k < end; ++k) EXPECT_EQ(quadOf(r, k)->line, line) << "word at " << first << " split";
  }
  // The first word starts the top line at its right-hand end.
  EXPECT_EQ(quadOf(r, 0)->line, 0);
  for (const GlyphQuad& q : r.quads)
    if (q.line == 0) {
      EXPECT_LE(centreX(q), centreX(*quadOf(r, 0)));
    }
}

TEST(TextLayout, AWordLongerThanTheLineIsBrokenRatherThanOverflowing) {
  TextLayoutOptions o;
  o.size = {60, 0};
  TextLayoutResult r = layoutOf(U"Unbreakableword", o);
  EXPECT_GE(r.lines.size(), 2u);
  for (const TextLine& l : r.lines) EXPECT_LE(l.width, 60.5f);
}

TEST(TextLayout, LineFeedsStartNewLinesAndKeepEmptyOnes) {
  TextLayoutResult r = layoutOf(kSalam + U"\n\n" + kMan, rtlOptions());
  ASSERT_EQ(r.lines.size(), 3u);
  EXPECT_EQ(r.lines[1].count, 0);
  EXPECT_EQ(quadOf(r, 0)->line, 0);
  EXPECT_EQ(quadOf(r, 6)->line, 2);
  EXPECT_NEAR(r.lines[2].top - r.lines[1].top, r.lines[1].top - r.lines[0].top, 0.01f);
}

TEST(TextLayout, CarriageReturnsDrawNothing) {
  TextLayoutResult r = layoutOf(kMan + U"\r\n" + kMan, rtlOptions());
  EXPECT_EQ(r.lines.size(), 2u);
  EXPECT_EQ(r.quads.size(), 4u);
}

TEST(TextLayout, HorizontalAlignmentPlacesEachLineInTheRectangle) {
  struct Case {
    TextAlign align;
    bool rtl;
    float expectLeft;  // of the last (short) line, as a fraction of the free space
  };
  const float width = 300.0f;
  for (const Case& c :
       {Case{TextAlign::Left, true, 0.0f}, Case{TextAlign::Right, false, 1.0f}, Case{TextAlign::Center, true, 0.5f},
        Case{TextAlign::Justified, true, 1.0f}, Case{TextAlign::Justified, false, 0.0f}}) {
    TextLayoutOptions o = rtlOptions(width);
    o.rightToLeft = c.rtl;
    o.align = c.align;
    TextLayoutResult r =
        layoutOf(kSalam + U" " + kKetab + U" " + kMan + U" " + kSalam + U" " + kKetab + U" " + kMan, o);
    ASSERT_GE(r.lines.size(), 2u);
    const TextLine& last = r.lines.back();
    EXPECT_NEAR(last.left, (width - last.width) * c.expectLeft, 0.5f) << int(c.align) << " rtl " << c.rtl;
    if (c.align == TextAlign::Justified) {
      // Full lines stretch over the whole width; the last one keeps its natural width.
      EXPECT_NEAR(r.lines.front().left, 0.0f, 0.5f);
      EXPECT_NEAR(r.lines.front().width, width, 0.5f);
      const GlyphQuad* rightmost = nullptr;
      for (const GlyphQuad& q : r.quads)
        if (q.line == 0 && (!rightmost || q.max.x > rightmost->max.x)) rightmost = &q;
      EXPECT_NEAR(rightmost->max.x, width, 3.0f);
    }
  }
}

TEST(TextLayout, VerticalAlignmentPlacesTheLinesInTheRectangle) {
  for (auto [align, fraction] : {std::pair{TextVerticalAlign::Top, 0.0f}, std::pair{TextVerticalAlign::Middle, 0.5f},
                                 std::pair{TextVerticalAlign::Bottom, 1.0f}}) {
    TextLayoutOptions o = rtlOptions(400);
    o.size.y = 200;
    o.verticalAlign = align;
    TextLayoutResult r = layoutOf(kSalam + U"\n" + kMan, o);
    EXPECT_NEAR(r.lines.front().top, (200 - r.contentSize.y) * fraction, 0.01f);
  }
}

TEST(TextLayout, FontSizeAndLineSpacingScaleTheLines) {
  TextLayoutOptions o = rtlOptions();
  TextLayoutResult small = layoutOf(kSalam + U"\n" + kSalam, o);
  o.style.size = 64;
  TextLayoutResult big = layoutOf(kSalam + U"\n" + kSalam, o);
  EXPECT_NEAR(big.lines[0].height, small.lines[0].height * 2, 1.0f);
  EXPECT_NEAR(big.lines[0].width, small.lines[0].width * 2, small.lines[0].width * 0.1f);
  o.lineSpacing = 1.5f;
  TextLayoutResult spaced = layoutOf(kSalam + U"\n" + kSalam, o);
  EXPECT_NEAR(spaced.lines[1].top, big.lines[1].top * 1.5f, 0.5f);
}

TEST(TextLayout, MaxVisibleCharactersHidesTheRestWithoutMovingTheShownOnes) {
  TextLayoutOptions o = rtlOptions(140);
  const std::u32string text = kSalam + U" " + kKetab + U" " + kMan;
  TextLayoutResult all = layoutOf(text, o);
  o.maxVisibleCharacters = 6;
  TextLayoutResult some = layoutOf(text, o);
  ASSERT_EQ(some.quads.size(), 5u);  // 4 + 1 letters, the space draws nothing
  for (const GlyphQuad& q : some.quads) {
    EXPECT_LT(q.charIndex, 6);
    EXPECT_EQ(q.min, quadOf(all, q.charIndex)->min);
  }
}

}  // namespace
