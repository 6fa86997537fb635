#include "RenderFixture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/text/UiText.h"

using namespace hush;
using hush::test::RenderFixture;

namespace {

// A label canvas 200 x 100 units at 1 cm a unit (2 m x 1 m) in front of the
// camera, with a blue wall 5 m away.
class WorldCanvasTest : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    ui = &world.addSystem<ui::UiSystem>();
    addSettings({1, 1, 1, 1});
    addCamera({0, 0, 0});
    addBox("Wall", {0, 0, 5}, {20, 20, 0.1f}, {0, 0, 1, 1});
    SceneObject& c = world.createObject("Label Canvas");
    canvas = &c.addComponent<ui::Canvas>();
    canvas->worldSpace = true;
    canvas->worldSize = {200, 100};
    c.transform().setPosition({0, 0, 3});
    c.transform().setLocalScale({0.01f, 0.01f, 0.01f});
    SceneObject& panel = world.createObject("Panel", &c);
    auto& r = panel.addComponent<ui::RectTransform>();
    r.stretchToParent();
    panel.addComponent<ui::UiImage>().color = {1, 0, 0, 1};
  }
  ui::UiSystem* ui = nullptr;
  ui::Canvas* canvas = nullptr;
};

TEST_F(WorldCanvasTest, CanvasInTheSceneIsDrawnInPlaceAndHiddenBehindWalls) {
  auto img = frame();
  // 2 m wide at 3 m with a 60 degree view: about 71 of 160 pixels; the centre is red.
  EXPECT_GT(pixel(*img, kWidth / 2, kHeight / 2).r, 0.8f);
  EXPECT_LT(pixel(*img, kWidth / 2, kHeight / 2).b, 0.2f);
  int red = 0;
  for (int x = 0; x < kWidth; ++x) red += pixel(*img, x, kHeight / 2).r > 0.8f;
  EXPECT_NEAR(red, 71, 4);
  EXPECT_GT(pixel(*img, 5, kHeight / 2).b, 0.8f);  // the wall beside it

  // Behind the wall it is not seen at all.
  canvas->transform().setPosition({0, 0, 7});
  img = frame();
  EXPECT_GT(pixel(*img, kWidth / 2, kHeight / 2).b, 0.8f);
  EXPECT_LT(pixel(*img, kWidth / 2, kHeight / 2).r, 0.2f);

  // Turned half round it still shows (labels are seen from both sides), mirrored.
  canvas->transform().setPosition({0, 0, 3});
  canvas->transform().setEulerAngles({0, 180, 0});
  img = frame();
  EXPECT_GT(pixel(*img, kWidth / 2, kHeight / 2).r, 0.8f);
}

TEST_F(WorldCanvasTest, TranslucentCanvasesBlendFarOnesFirstWhateverTheirOrder) {
  // A half-clear green label 1 m in front of the red one, made after it: the
  // red shows through the green, so the centre is a mix of both.
  SceneObject& c = world.createObject("Near Canvas");
  auto& nearCanvas = c.addComponent<ui::Canvas>();
  nearCanvas.worldSpace = true;
  nearCanvas.worldSize = {200, 100};
  c.transform().setPosition({0, 0, 2});
  c.transform().setLocalScale({0.01f, 0.01f, 0.01f});
  SceneObject& panel = world.createObject("Panel", &c);
  panel.addComponent<ui::RectTransform>().stretchToParent();
  panel.addComponent<ui::UiImage>().color = {0, 1, 0, 0.5f};
  for (bool nearMadeFirst : {false, true}) {
    SCOPED_TRACE(nearMadeFirst);
    if (nearMadeFirst) c.setSiblingIndex(0);
    const Color px = pixel(*frame(), kWidth / 2, kHeight / 2);
    EXPECT_GT(px.r, 0.3f);
    EXPECT_GT(px.g, 0.3f);
    EXPECT_LT(px.b, 0.2f);
  }
}

TEST_F(WorldCanvasTest, CanvasInTheSceneTakesNoPointersAndStaysOffTheScreenList) {
  frame();
  EXPECT_EQ(ui->raycast(world, {kWidth / 2.0f, kHeight / 2.0f}), nullptr);
  EXPECT_TRUE(ui->drawList().vertices.empty());
  ASSERT_EQ(ui->worldLists().size(), 1u);
  EXPECT_EQ(ui->worldLists()[0].list.vertices.size(), 4u);
}

TEST_F(WorldCanvasTest, TextOnACanvasInTheSceneIsDrawn) {
  world.find("Label Canvas/Panel")->setActive(false);
  SceneObject& label = world.createObject("Text", world.find("Label Canvas"));
  label.addComponent<ui::RectTransform>().stretchToParent();
  auto& text = label.addComponent<ui::UiText>();
  text.text = "HELP";
  text.fontSize = 60;
  text.color = {1, 1, 1, 1};
  text.alignment = ui::TextAlign::Center;
  text.verticalAlignment = ui::TextVerticalAlign::Middle;
  auto img = frame();
  int bright = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) bright += luminance(*img, x, y) > 0.7f;
  EXPECT_GT(bright, 40);       // glyphs, not a blank canvas
  EXPECT_LT(bright, 71 * 35);  // and not a filled rectangle
}

}  // namespace
