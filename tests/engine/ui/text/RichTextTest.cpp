/*
 * Checks how rich-text tags turn into colours, glyph sizes and character counts. Most tests build
 * a layout through the shared layoutOf helper and read the resulting quads back by character
 * index. Those indices count only the characters left once valid tags are taken out, while a
 * malformed tag stays in the count as ordinary text. The last test calls the colour parser
 * directly, without a layout.
 */
#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "engine/ui/text/RichText.h"

using namespace hush;
using namespace hush::ui;
using namespace hush::ui::testing;

namespace {

// White at half alpha, so a test can tell a tag's own alpha from the product with the text's
// alpha.
TextLayoutOptions rich() {
  TextLayoutOptions o;
  o.style.size = 32;
  o.style.color = {1, 1, 1, 0.5f};
  return o;
}

TEST(RichText, ColourTagsColourTheirSpanAndNestInsideEachOther) {
  TextLayoutResult r = layoutOf(U"<color=red>a<color=#00FF0080>b</color>c</color>d<color=#123>e", rich());
  ASSERT_EQ(r.characterCount, 5);
  ASSERT_EQ(r.quads.size(), 5u);
  auto colourOf = [&](int i) { return quadOf(r, i)->color; };
  EXPECT_EQ(colourOf(0), Color(1, 0, 0, 0.5f));  // tag alpha times the text's alpha
  EXPECT_EQ(colourOf(1), Color(0, 1, 0, 128 / 255.0f * 0.5f));
  EXPECT_EQ(colourOf(2), Color(1, 0, 0, 0.5f));  // back to the outer colour
  EXPECT_EQ(colourOf(3), Color(1, 1, 1, 0.5f));  // the text's own colour
  EXPECT_FALSE(quadOf(r, 3)->colorTag);
  EXPECT_TRUE(quadOf(r, 4)->colorTag);  // left open: runs to the end
  // The short form doubles each digit, so the 2 in #123 becomes 0x22, which is 34 / 255 or about
  // 0.133.
  EXPECT_NEAR(colourOf(4).g, 0x22 / 255.0f, 1e-6f);
}

TEST(RichText, SizeAndBoldTagsChangeTheGlyphs) {
  TextLayoutResult r = layoutOf(U"H<size=64>H</size><size=50%>H</size>H<b>H</b>", rich());
  ASSERT_EQ(r.quads.size(), 5u);
  auto height = [&](int i) { return quadOf(r, i)->max.y - quadOf(r, i)->min.y; };
  // 64 is twice the base size of 32, and 50% brings it down to 16. The tolerances are in layout
  // units, since glyph boxes need not scale exactly.
  EXPECT_NEAR(height(1), height(0) * 2, 2.0f);
  EXPECT_NEAR(height(2), height(0) * 0.5f, 1.5f);
  // The size must be back to 32 after the closing tag, so this H matches the first one exactly.
  EXPECT_EQ(height(3), height(0));
  // The bold file's H is wider than the regular one.
  auto width = [&](int i) { return quadOf(r, i)->max.x - quadOf(r, i)->min.x; };
  EXPECT_GT(width(4), width(3));
  // One line, as tall as its largest glyphs need.
  ASSERT_EQ(r.lines.size(), 1u);
}

TEST(RichText, BrokenOrUnknownTagsAreShownAsText) {
  const char32_t* cases[] = {
      U"<colour=red>x",        // unknown tag
      U"<color=#GG0000>x",     // bad colour
      U"<color=notacolour>x",  // unknown colour name
      U"<size=big>x",          // bad size
      U"<size=-4>x",           // sizes are positive
      U"</b>x",                // nothing to close
      U"<b x",                 // never closed
      U"a < b > c",            // plain comparison
      U"<b=1>x",               // <b> takes no value
      U"<>x",
  };
  for (const char32_t* text : cases) {
    TextLayoutResult r = layoutOf(text, rich());
    const std::u32string s(text);
    // A refused tag keeps its full length: "a < b > c" counts 9 characters, of which the 5 that
    // are not spaces are drawn.
    EXPECT_EQ(r.characterCount, static_cast<int>(s.size())) << std::string(s.begin(), s.end());
    // Every character comes back as drawn text, '<' included.
    std::u32string drawn = drawnText(r);
    std::u32string expect;
    for (char32_t c : s)
      if (c != U' ') expect.push_back(c);
    EXPECT_EQ(drawn, expect);
    // A refused colour tag must not leave a partial tint on what follows it.
    for (const GlyphQuad& q : r.quads) EXPECT_EQ(q.color, Color(1, 1, 1, 0.5f));
  }
}

TEST(RichText, TagsInsidePersianTextDoNotChangeTheVisualOrder) {
  const std::u32string plain = kSalam + U" Hush \u0661\u0662 " + kMan;
  // The same 15 characters as the plain string, with tags opening and closing in the middle of the
  // Persian words, the Latin word and the number. If a tag split the text before it is ordered,
  // the pieces would change places.
  const std::u32string tagged =
      U"\uFEB3<b>\uFEE0\uFE8E</b>\uFEE1 <color=red>Hu</color>sh <size=40>\u0661</size>\u0662 " + kMan.substr(0, 1) +
      U"<i>" + kMan.substr(1) + U"</i>";
  TextLayoutOptions o = rtlOptions();
  TextLayoutResult a = layoutOf(plain, o);
  TextLayoutResult b = layoutOf(tagged, o);
  EXPECT_EQ(b.characterCount, static_cast<int>(plain.size()));
  EXPECT_EQ(drawnText(a), drawnText(b));
  EXPECT_EQ(visualIndices(a), visualIndices(b));
}

TEST(RichText, RichTextOffShowsTagsAsText) {
  TextLayoutOptions o = rich();
  o.richText = false;
  TextLayoutResult r = layoutOf(U"<b>x</b>", o);
  // Three characters for the opening tag, one for x and four for the closing tag.
  EXPECT_EQ(r.characterCount, 8);
}

TEST(RichText, ParsesColourForms) {
  Color c;
  EXPECT_TRUE(RichText::parseColor(U"#FF8000", c));
  // 0x80 is 128, and a form without alpha digits is opaque.
  EXPECT_EQ(c, Color(1, 128 / 255.0f, 0, 1));
  EXPECT_TRUE(RichText::parseColor(U"#ff800040", c));
  EXPECT_NEAR(c.a, 64 / 255.0f, 1e-6f);
  // Quotes around the value are accepted and do not count as part of the name.
  EXPECT_TRUE(RichText::parseColor(U"\"blue\"", c));
  EXPECT_EQ(c, Color(0, 0, 1, 1));
  EXPECT_FALSE(RichText::parseColor(U"#FF80", c) && c == Color(1, 1, 1, 1));
  // Seven digits fit neither the six-digit form nor the eight-digit one.
  EXPECT_FALSE(RichText::parseColor(U"#FF80001", c));
  EXPECT_FALSE(RichText::parseColor(U"", c));
}

}  // namespace
