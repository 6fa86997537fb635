#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tween/RichTextReveal.h"
#include "engine/ui/text/TextLayout.h"
#include "engine/ui/text/TextReveal.h"

using namespace hush;
using hush::ui::RevealSteps;

namespace {

// The label's count for the first n steps, the slow way: the text built up
// to step n, then counted as the label counts.
int builtUpCount(const std::string& text, std::size_t n) {
  return ui::TextLayout::characterCount(RichTextReveal(text).prefix(n), true);
}

TEST(RevealSteps, CountsAsTheBuiltUpTextWouldForwardAndBack) {
  const std::string cases[] = {
      "",
      "abc",
      "<b></b>",
      "سلام، دنیا",
      "بِسمِ اللّه",                                    // vowel signs come with their letter
      "ﺳﻼﻡ <b>ﻣﻦ</b> و <color=#ff0000>ﺗﻮ</color>!",  // shaped letters and tags
      "<size=120%><i>a<b>b</b></i>c</size>d",
      "می‌آید \xF0\x9F\x98\x80 a < b > c",  // a non-joiner, a letter past 16 bits, no tag
      "<color=red>x</color><b>y",                  // a tag left open
      "\u064Eab\u064E\u064Fc",                     // a mark with no letter before it, two on one
  };
  for (const std::string& text : cases) {
    RevealSteps steps(text, true);
    ASSERT_EQ(steps.total(), RichTextReveal(text).visibleCount()) << text;
    for (std::size_t n = 0; n <= steps.total(); ++n)
      EXPECT_EQ(steps.charactersIn(text, n), builtUpCount(text, n)) << text << " @" << n;
    // Backwards, as an easing that overshoots moves, then past the end.
    for (std::size_t n = steps.total(); n-- > 0;)
      EXPECT_EQ(steps.charactersIn(text, n), builtUpCount(text, n)) << text << " @" << n;
    EXPECT_EQ(steps.charactersIn(text, steps.total() + 5), builtUpCount(text, steps.total())) << text;
  }
}

TEST(RevealSteps, FollowsTheCharactersTheLabelDraws) {
  struct Case {
    std::string text;
    bool richText;
    std::vector<int> counts;  // for each step
  };
  const Case cases[] = {
      // A plain label shows tags as text: they type like any letter.
      {"<b>x", false, {0, 1, 2, 3, 4}},
      // An end tag with nothing to close is drawn, so it is typed too.
      {"a</b>", true, {0, 1, 2, 3, 4, 5}},
      // A colour the label does not know is text.
      {"<color=nope>x", true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
      // A broken byte is one character, a mark after a tag its own step.
      {"a\xFF<b>\xD9\x8E", true, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    RevealSteps steps(c.text, c.richText);
    ASSERT_EQ(steps.total() + 1, c.counts.size()) << c.text;
    for (std::size_t n = 0; n < c.counts.size(); ++n)
      EXPECT_EQ(steps.charactersIn(c.text, n), c.counts[n]) << c.text << " @" << n;
  }
}

}  // namespace
