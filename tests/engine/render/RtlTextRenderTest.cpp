#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/text/UiText.h"

using namespace hush;
using hush::test::RenderFixture;

namespace {

class RtlTextRenderTest : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    world.addSystem<ui::UiSystem>();
    addCamera({0, 0, 0});
    SceneObject& canvas = world.createObject("Canvas");
    canvas.addComponent<ui::Canvas>().referenceResolution = {kWidth, kHeight};
    SceneObject& label = world.createObject("Label", &canvas);
    auto& r = label.addComponent<ui::RectTransform>();
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.sizeDelta = {0, 0};
    text = &label.addComponent<ui::UiText>();
    text->fontSize = 40;
    text->alignment = ui::TextAlign::Center;
    text->verticalAlignment = ui::TextVerticalAlign::Middle;
  }

  // Mean x of the pixels close to a pure colour, or -1 when there are none.
  static float meanX(const Image& img, bool red) {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const std::uint8_t* p = img.at(x, y);
        const int a = red ? p[0] : p[1], b = red ? p[1] : p[0];
        if (a > 150 && b < 60 && p[2] < 60) {
          sum += x;
          ++n;
        }
      }
    return n ? static_cast<float>(sum / n) : -1.0f;
  }

  ui::UiText* text = nullptr;
};

TEST_F(RtlTextRenderTest, FirstLogicalLetterOfPersianTextIsDrawnOnTheRight) {
  const struct {
    const char* text;
    bool rightToLeft;
    bool redOnRight;
  } cases[] = {
      // Persian: the first letter typed (red) reads first, from the right.
      {"<color=#FF0000>ب</color> <color=#00FF00>ت</color>", true, true},
      // A Latin word inside Persian keeps its own left-to-right order.
      {"<color=#FF0000>A</color><color=#00FF00>B</color>", true, false},
      // Left-to-right text: the first letter on the left.
      {"<color=#FF0000>A</color> <color=#00FF00>B</color>", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    text->text = c.text;
    text->rightToLeft = c.rightToLeft;
    auto img = frame();
    const float red = meanX(*img, true), green = meanX(*img, false);
    ASSERT_GE(red, 0.0f);
    ASSERT_GE(green, 0.0f);
    EXPECT_EQ(red > green, c.redOnRight);
  }
}

}  // namespace
