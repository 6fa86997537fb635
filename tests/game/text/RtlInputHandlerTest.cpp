#include "game/text/RtlInputHandler.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Utf8.h"
#include "engine/core/World.h"
#include "engine/level/LevelLoader.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/text/TextRasterizer.h"
#include "engine/ui/text/UiText.h"
#include "game/text/RtlTextShaper.h"

using hush::ui::UiText;

namespace {

std::string utf8(const std::u32string& s) { return hush::utf8::fromCodePoints(s).value(); }

// "کتاب ۱۲" as typed: keheh, teh, alef, beh, space, European digits.
const std::string kLogical = "\u06A9\u062A\u0627\u0628 12";
// Shaped: keheh takes the kaf's initial form, teh medial, alef final, beh
// isolated (alef does not join forward); digits Arabic-Indic.
const std::string kShaped = utf8(U"\uFEDB\uFE98\uFE8E\uFE8F \u0661\u0662");

struct Label {
  hush::World world;
  hush::SceneObject* object = nullptr;
  UiText* text = nullptr;
  RtlInputHandler* handler = nullptr;

  // Builds the object as level data would: fields set before the handler
  // is enabled.
  explicit Label(bool withText, std::string logical = kLogical) {
    world.beginBuild();
    object = &world.createObject("Label");
    if (withText) text = &object->addComponent<UiText>();
    handler = &object->addComponent<RtlInputHandler>();
    handler->logicalText = std::move(logical);
    world.endBuild();
  }
};

TEST(RtlInputHandler, EnablingShowsTheShapedTextWithArabicIndicDigitsInRightToLeftMode) {
  Label l(true);
  EXPECT_TRUE(l.text->rightToLeft);
  EXPECT_EQ(l.text->text, kShaped);
  EXPECT_EQ(l.handler->textMesh(), l.text);
  EXPECT_EQ(l.handler->logicalText, kLogical);  // the designer's text stays as typed
}

TEST(RtlInputHandler, ReEnablingShapesAgainFromTheLogicalTextNotFromTheDisplay) {
  Label l(true);
  // Something else wrote the display, and code changed the logical text:
  // neither shows until the handler is enabled again.
  l.text->text = "overwritten";
  l.handler->logicalText = "\u0644\u0622 3";  // lam, alef with madda, 3
  l.world.step(1 / 60.f);
  EXPECT_EQ(l.text->text, "overwritten");
  l.handler->setEnabled(false);
  EXPECT_EQ(l.text->text, "overwritten");
  l.handler->setEnabled(true);
  EXPECT_EQ(l.text->text, utf8(U"\uFEF5 \u0663"));
  // Twice more gives the same text: never shaped from the shaped text.
  l.object->setActive(false);
  l.object->setActive(true);
  l.handler->setEnabled(false);
  l.handler->setEnabled(true);
  EXPECT_EQ(l.text->text, utf8(U"\uFEF5 \u0663"));
  EXPECT_EQ(l.text->text, RtlTextShaper::FixTextForDisplay(l.handler->logicalText, true));
}

TEST(RtlInputHandler, WithoutATextComponentNothingHappens) {
  Label l(false);
  EXPECT_EQ(l.handler->textMesh(), nullptr);
  l.handler->EditorFieldChanged();
  l.handler->setEnabled(false);
  l.handler->setEnabled(true);
  l.world.step(1 / 60.f);
  EXPECT_EQ(l.handler->textMesh(), nullptr);
}

TEST(RtlInputHandler, AnEmptyLogicalTextClearsTheDisplay) {
  Label l(true, "");
  EXPECT_TRUE(l.text->rightToLeft);
  EXPECT_EQ(l.text->text, "");
}

TEST(RtlInputHandler, EditorFieldChangesRefreshAtOnceAndLeaveTheModeAlone) {
  // Enabled before its text component existed, as when the editor adds one.
  Label l(false);
  auto& text = l.object->addComponent<UiText>();
  l.handler->EditorFieldChanged();
  EXPECT_EQ(l.handler->textMesh(), &text);
  EXPECT_EQ(text.text, kShaped);
  EXPECT_FALSE(text.rightToLeft);

  // With the component known, a changed field shows without re-enabling.
  l.handler->logicalText = "\u0628\u0628";
  l.handler->EditorFieldChanged();
  EXPECT_EQ(text.text, utf8(U"\uFE91\uFE90"));
}

TEST(RtlInputHandler, ALabelFromLevelDataReadsRightToLeftOnScreen) {
  ASSERT_NE(hush::reflect::TypeRegistry::global().find("RtlInputHandler"), nullptr);
  hush::World world;
  auto result = hush::LevelLoader::load(world, HUSH_SOURCE_DIR "/tests/game/text/fixtures/rtl_label");
  ASSERT_TRUE(result) << result.error;
  hush::SceneObject* label = world.find("/Canvas/Label");
  ASSERT_NE(label, nullptr);
  UiText* text = label->getComponent<UiText>();
  ASSERT_TRUE(text->rightToLeft);

  const hush::ui::TextLayoutResult& layout = text->layout();
  ASSERT_EQ(layout.lines.size(), 2u);
  // First line: the first letter (keheh's initial form) is the rightmost
  // glyph; the digits ١٢ read left to right at the line's left end.
  const hush::ui::GlyphQuad* first = nullptr;
  float rightmost = -1e9f;
  std::vector<const hush::ui::GlyphQuad*> digits;
  for (const auto& q : layout.quads) {
    if (q.line != 0) continue;
    if (q.charIndex == 0) first = &q;
    rightmost = std::max(rightmost, q.max.x);
    if (q.c == 0x0661 || q.c == 0x0662) digits.push_back(&q);
  }
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->c, 0xFEDB);
  EXPECT_NEAR(first->max.x, rightmost, 0.5f);
  ASSERT_EQ(digits.size(), 2u);
  EXPECT_EQ(digits[0]->c, 0x0661);  // "١" left of "٢": twelve, not twenty-one
  EXPECT_LT(digits[0]->max.x, digits[1]->min.x + 1);
  // Second line: the Latin word and the number keep their own order.
  std::u32string second;
  for (const auto& q : layout.quads)
    if (q.line == 1) second.push_back(q.c);
  EXPECT_EQ(second, U"\u0662\u0660\u0662\u0666Hush");

  hush::Image img(420, static_cast<int>(layout.contentSize.y) + 20);
  hush::ui::TextRasterizer::draw(layout, img, {10, 10}, {0.1f, 0.1f, 0.1f, 1});
  const auto file = std::filesystem::temp_directory_path() / "hush_rtl_label.png";
  EXPECT_TRUE(img.savePng(file));
  std::cout << "label rendered to " << file << "\n";
}

}  // namespace
