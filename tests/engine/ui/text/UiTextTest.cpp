/*
 * Runs the text component inside a small UI world and checks what reaches the draw list. A test
 * sets fields on the label, then draw() steps the world and hands back the list, in which a
 * visible glyph takes four vertices. The layout can also be read straight from the label without a
 * step. The reveal tests drive maxVisibleCharacters through a tween that is looked up by the
 * label's address, so the world has to be stepped for it to advance.
 */
#include <gtest/gtest.h>

#include "../UiTestWorld.h"
#include "TextTestSupport.h"
#include "engine/core/Utf8.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/text/FontLocator.h"
#include "engine/ui/text/TextReveal.h"
#include "engine/ui/text/UiText.h"

using namespace hush;
using namespace hush::ui;
using hush::ui::testing::UiTestWorld;

namespace {

// The result is dereferenced unchecked, so the input must hold valid code points.
std::string utf8Of(const std::u32string& s) { return *utf8::fromCodePoints(s); }

// A world with one label, 300 by 120, placed at 100, 100 from the bottom-left. The base class is
// built first, which lets the initialiser create the label's object in it.
struct TextWorld : UiTestWorld {
  UiText& label;
  TextWorld() : label(rect("Label", 100, 100, 300, 120).object().addComponent<UiText>()) {}
  // Steps before reading, so field changes made since the last call show up. The reference is to
  // the list held by the UI, so take what you need from it before stepping again.
  const UiDrawList& draw() {
    step();
    return ui.drawList();
  }
};

// Screen box (origin top-left) of the glyph quads in the draw list.
Vec4 quadBounds(const UiDrawList& l) {
  // Starts inside out, so the first vertex replaces all four values. An empty list returns these
  // values unchanged; callers check for vertices first where the text may be hidden. x and y hold
  // the minimum, z and w the maximum.
  Vec4 b{1e9f, 1e9f, -1e9f, -1e9f};
  for (const UiVertex& v : l.vertices) {
    b.x = std::min(b.x, v.position.x);
    b.y = std::min(b.y, v.position.y);
    b.z = std::max(b.z, v.position.x);
    b.w = std::max(b.w, v.position.y);
  }
  return b;
}

TEST(UiText, IsRegisteredWithItsDesignerFields) {
  // Types, fields and operations are looked up by string, so a rename compiles and only shows up
  // here.
  const reflect::TypeInfo* t = reflect::TypeRegistry::global().find("UiText");
  ASSERT_NE(t, nullptr);
  for (const char* f : {"text", "fontSize", "bold", "alignment", "verticalAlignment", "wordWrap", "rightToLeft",
                        "richText", "lineSpacing", "maxVisibleCharacters", "color"})
    EXPECT_NE(t->findField(f), nullptr) << f;
  EXPECT_NE(t->findOperation("SetText"), nullptr);
}

TEST(UiText, DrawsItsGlyphsInsideItsRectangleFromTheAtlas) {
  TextWorld w;
  w.label.text = utf8Of(hush::ui::testing::kSalam + U" Hush");
  w.label.rightToLeft = true;
  w.label.alignment = TextAlign::Right;
  w.label.color = {1, 0, 0, 0.5f};
  const UiDrawList& l = w.draw();
  // Four Persian letters and four Latin ones; the space adds no quad.
  ASSERT_EQ(l.vertices.size(), 8u * 4u);
  ASSERT_FALSE(l.commands.empty());
  EXPECT_EQ(l.commands[0].texture.get(), GlyphAtlas::shared().image().get());
  for (const UiVertex& v : l.vertices) EXPECT_EQ(v.color, Color(1, 0, 0, 0.5f));
  // Screen 720 high: the rectangle spans x 100..400, y 500..620 from the top.
  const Vec4 b = quadBounds(l);
  EXPECT_GE(b.x, 100.0f);
  EXPECT_NEAR(b.z, 400.0f, 4.0f);  // right aligned
  // The element covers 100 to 220 from the bottom, and the draw list counts from the top: 720 -
  // 220 = 500 and 720 - 100 = 620.
  EXPECT_GE(b.y, 500.0f);
  EXPECT_LE(b.w, 620.0f);
}

TEST(UiText, FollowsFieldChangesAndGroupAlpha) {
  TextWorld w;
  w.label.text = "Hi";
  EXPECT_EQ(w.draw().vertices.size(), 8u);
  w.label.text = "Hello";
  EXPECT_EQ(w.draw().vertices.size(), 20u);
  w.label.maxVisibleCharacters = 2;
  EXPECT_EQ(w.draw().vertices.size(), 8u);
  // -1 lifts the limit, whereas 0 would hide everything.
  w.label.maxVisibleCharacters = -1;
  w.label.setEnabled(false);
  EXPECT_TRUE(w.draw().vertices.empty());
  w.label.setEnabled(true);
  auto& group = w.root->addComponent<UiGroup>();
  group.alpha = 0.25f;
  // The label's own colour was not touched, so the 0.25 comes from the group on the root.
  for (const UiVertex& v : w.draw().vertices) EXPECT_FLOAT_EQ(v.color.a, 0.25f);
}

TEST(UiText, ALevelFontChangesTheGlyphs) {
  TextWorld w;
  w.label.text = "Hush";
  const float standard = w.label.layout().contentSize.x;
  w.label.font = Font::load(FontLocator::find(FontRole::Fallback));
  const float own = w.label.layout().contentSize.x;
  EXPECT_NE(own, standard);
  // Null means the standard font set again, and the width must return to exactly its first value.
  w.label.font = nullptr;
  EXPECT_EQ(w.label.layout().contentSize.x, standard);
}

TEST(UiText, ScalingTheElementScalesItsText) {
  TextWorld w;
  w.label.text = "Hush";
  const Vec4 a = quadBounds(w.draw());
  // Pivot at the bottom-left: the element grows up and to the right.
  w.label.transform().setLocalScale({2, 2, 1});
  const Vec4 b = quadBounds(w.draw());
  EXPECT_NEAR(b.z - b.x, (a.z - a.x) * 2, 0.5f);
  EXPECT_NEAR(b.w - b.y, (a.w - a.y) * 2, 0.5f);
  // The gap between the pivot at x = 100 and the first glyph doubles too: ink starting at 103
  // would move to 106.
  EXPECT_NEAR(b.x - 100, (a.x - 100) * 2, 0.5f);
}

TEST(UiText, ColourTagsKeepTheirColourAndTakeTheTextsAlpha) {
  TextWorld w;
  w.label.text = "<color=#00FF00>a</color>b";
  w.label.color = {1, 1, 1, 0.5f};
  const UiDrawList& l = w.draw();
  ASSERT_EQ(l.vertices.size(), 8u);
  // Vertices 0 to 3 belong to a and 4 to 7 to b. The tag replaces the label's white but is still
  // multiplied by its alpha.
  EXPECT_EQ(l.vertices[0].color, Color(0, 1, 0, 0.5f));
  EXPECT_EQ(l.vertices[4].color, Color(1, 1, 1, 0.5f));
}

TEST(UiText, RevealTypesTheTextWithoutMovingTheLetters) {
  TextWorld w;
  const std::string text = utf8Of(hush::ui::testing::kSalam + U" <b>" + hush::ui::testing::kMan + U"</b>");
  bool done = false;
  w.label.rightToLeft = true;
  w.label.alignment = TextAlign::Right;
  revealText(w.label, text, 0.5f).onComplete([&] { done = true; });
  EXPECT_EQ(w.label.text, text);
  // The reveal sets the whole text and hides it at once, before a step has run. Laying out the
  // full text from the start is what keeps the letters still.
  EXPECT_EQ(w.label.maxVisibleCharacters, 0);
  EXPECT_TRUE(w.draw().vertices.empty());
  std::vector<int> seen;
  std::vector<float> rightEdge;  // of the first letter, the rightmost one
  // The limit of 40 steps ends the loop even if the reveal never completes.
  for (int i = 0; i < 40 && !done; ++i) {
    const UiDrawList& l = w.draw();
    // Read after the step, so the last entry is the -1 set on completion. The growth check below
    // stops one entry short to leave it out.
    seen.push_back(w.label.maxVisibleCharacters);
    if (!l.vertices.empty()) rightEdge.push_back(quadBounds(l).z);
  }
  EXPECT_TRUE(done);
  EXPECT_EQ(w.label.maxVisibleCharacters, -1);
  // The count only grows, one step at a time or more, and the first letter
  // stays where it first appeared.
  for (std::size_t i = 1; i + 1 < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
  ASSERT_FALSE(rightEdge.empty());
  for (float x : rightEdge) EXPECT_EQ(x, rightEdge.back());
  EXPECT_EQ(w.draw().vertices.size(), 6u * 4u);
}

TEST(UiText, KillingTheRevealLeavesThePartShown) {
  TextWorld w;
  revealText(w.label, "abcdefghij", 1.0f);
  for (int i = 0; i < 30; ++i) w.step();
  // Kill stops the tween where it is and does not run it to its end, so the count stays partway
  // through the ten letters.
  tween::kill(&w.label);
  const int shown = w.label.maxVisibleCharacters;
  EXPECT_GT(shown, 0);
  EXPECT_LT(shown, 10);
  // Enough further steps to show that nothing still drives the count.
  for (int i = 0; i < 60; ++i) w.step();
  EXPECT_EQ(w.label.maxVisibleCharacters, shown);
  tween::kill(&w.label);
  revealText(w.label, "abc", 0.1f);
  // Complete jumps to the end without waiting for the 0.1 seconds, and so lifts the limit, unlike
  // kill.
  tween::complete(&w.label);
  w.step();
  EXPECT_EQ(w.label.maxVisibleCharacters, -1);
}

}  // namespace
