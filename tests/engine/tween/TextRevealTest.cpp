/*
 * Checks how text with tags is typed out, first as plain prefixes and then over time. A prefix is
 * asked for by its number of visible characters and must come back with its open tags closed and
 * no UTF-8 sequence cut. The tween tests then step a world and watch what the setter receives, up
 * to the full text or to a kill halfway. Two small parsers judge the results independently of the
 * class under test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/tween/RichTextReveal.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/Tweens.h"

using namespace hush;

namespace {

// Tags of the result nest properly and every tag is whole.
bool wellFormed(const std::string& s) {
  // Names of the tags still open, innermost last; the text is well formed only if this is empty at
  // the end.
  std::vector<std::string> open;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '<') continue;
    const std::size_t close = s.find('>', i);
    if (close == std::string::npos) return false;
    std::string tag = s.substr(i + 1, close - i - 1);
    if (!tag.empty() && tag[0] == '/') {
      // An end tag must name the innermost open tag, so crossed tags fail: in "<b><i></b>" the
      // innermost is i, not b.
      if (open.empty() || open.back() != tag.substr(1)) return false;
      open.pop_back();
    } else {
      // Drops the value, so "color=#ff0000" is kept as "color" and matches its end tag. Without an
      // '=' the search gives npos and the whole name is kept.
      open.push_back(tag.substr(0, tag.find('=')));
    }
    i = close;
  }
  return open.empty();
}

// Decodes as UTF-8 with no cut sequence.
bool validUtf8(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The high bits of the first byte give the length: 0xD8 shifted right by 5 is 6, so two bytes.
    // A stray continuation byte matches no pattern, gets 0 and is rejected below.
    const std::size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += len;
  }
  return true;
}

// Here n counts visible characters, not bytes, and the expected text includes the end tags added
// to close the cut.
struct PrefixCase {
  const char* text;
  std::size_t n;
  const char* expected;
};

TEST(RichTextRevealTest, RevealsVisibleCharactersAndKeepsTheirTags) {
  // A tag appears only once a character inside it is shown: "a<color=#ff0000>bc</color>d" cut at 1
  // is just "a", and at 2 it is "a", the start tag, "b" and the added end tag.
  const PrefixCase cases[] = {
      {"<b>ab</b>c", 0, ""},
      {"<b>ab</b>c", 1, "<b>a</b>"},
      {"<b>ab</b>c", 2, "<b>ab</b>"},
      {"<b>ab</b>c", 3, "<b>ab</b>c"},
      {"a<color=#ff0000>bc</color>d", 1, "a"},
      {"a<color=#ff0000>bc</color>d", 2, "a<color=#ff0000>b</color>"},
      {"<size=40><b>x</b>y</size>", 1, "<size=40><b>x</b></size>"},
      {"<size=40><b>x</b>y</size>", 2, "<size=40><b>x</b>y</size>"},
      // Not tags: shown as text, one character at a time.
      {"a < b", 3, "a <"},
      {"<q>x", 2, "<q"},
      {"<b", 1, "<"},
      // Stray or crossed end tags are mended so the result stays well formed.
      {"x</b>y", 2, "xy"},
      {"<b><i>x</b>y</i>", 2, "<b><i>x</i></b>y"},
      // Persian: two-byte letters, a vowel sign kept on its letter.
      {"سلام", 2, "سل"},
      {"<color=red>سلام</color> دنیا", 3, "<color=red>سلا</color>"},
      {"بَد", 1, "بَ"},
      {"ﺳﻼﻡ", 1, "ﺳ"},  // presentation forms, three bytes each
  };
  for (const PrefixCase& c : cases) EXPECT_EQ(RichTextReveal(c.text).prefix(c.n), c.expected) << c.text << " / " << c.n;
}

TEST(RichTextRevealTest, EveryPrefixIsWellFormedUtf8AndTheLastIsTheWholeText) {
  const std::string texts[] = {
      "<color=#00ff00>سلام</color> <b>دنیا</b>!",
      "<size=30>متن <b>پررنگ</b> و <color=yellow>رنگی</color></size>",
      "plain text",
      "",
  };
  for (const std::string& text : texts) {
    RichTextReveal r(text);
    // Runs one past the visible count, so asking for more than there is gets checked too, even for
    // the empty text.
    for (std::size_t n = 0; n <= r.visibleCount() + 1; ++n) {
      const std::string p = r.prefix(n);
      EXPECT_TRUE(wellFormed(p)) << p;
      EXPECT_TRUE(validUtf8(p)) << text << " / " << n;
    }
    EXPECT_EQ(r.full(), text);
  }
  // Four letters, a space, four letters and the exclamation mark make 10; the tags count for
  // nothing.
  EXPECT_EQ(RichTextReveal("<color=#00ff00>سلام</color> <b>دنیا</b>!").visibleCount(), 10u);
}

TEST(TextTweenTest, TypesTheTextOutOverTheDurationAndEndsWithAllOfIt) {
  World world;
  world.addSystem<TweenSystem>(world);
  const std::string line = "<color=#ffcc00>سلام</color> دوست";  // 9 visible characters
  std::vector<std::string> shown;
  int completions = 0;
  tween::text(
      nullptr, [&](const std::string& s) { shown.push_back(s); }, line, 9 * 0.07f)
      .setEase(Ease::Linear)
      .onComplete([&] { ++completions; });
  for (int i = 0; i < 60 && completions == 0; ++i) world.step(0.07f);
  ASSERT_EQ(completions, 1);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), line);
  // One more letter per 0.07 s step, each a longer prefix than the last.
  EXPECT_GE(shown.size(), 8u);
  // Nine steps are the nominal number, but 0.07 has no exact binary form, so one step more or less
  // is accepted.
  EXPECT_LE(shown.size(), 10u);
  EXPECT_EQ(shown.front(), "<color=#ffcc00>س</color>");
  for (std::size_t i = 1; i < shown.size(); ++i) {
    EXPECT_TRUE(wellFormed(shown[i]));
    // Equal neighbours would mean that the setter was called without a new character to show.
    EXPECT_NE(shown[i], shown[i - 1]);
  }
}

TEST(TextTweenTest, KillingTheTextTweenFreezesTheTypedPart) {
  World world;
  world.addSystem<TweenSystem>(world);
  struct Label : Component {
    std::string text;
  };
  auto& label = world.createObject("Subtitle").addComponent<Label>();
  int completions = 0;
  tween::text(
      &label, [&](const std::string& s) { label.text = s; }, "abcdefgh", 1.0f)
      .setEase(Ease::Linear)
      .onComplete([&] { ++completions; });
  world.step(0.25f);
  world.step(0.25f);
  // Half of the duration has passed on a linear curve, so 4 of the 8 characters are out.
  EXPECT_EQ(label.text, "abcd");
  EXPECT_EQ(tween::kill(&label), 1);
  // These steps would carry the tween well past its end had the kill left it running.
  for (int i = 0; i < 4; ++i) world.step(0.25f);
  EXPECT_EQ(label.text, "abcd");
  EXPECT_EQ(completions, 0);
}

}  // namespace
