/*
 * Checks where rectangles end up on screen, from anchors, pivot, size and canvas scale, with
 * positions in pixels measured up from the bottom left. The layout works both ways: writing the
 * transform updates the anchored position, and the anchored position moves the transform, at once
 * through its setter or at the next step through the field. The expected corners run from the
 * bottom left through the top left and top right to the bottom right.
 */
#include <gtest/gtest.h>

#include "UiTestWorld.h"

using namespace hush;
using namespace hush::ui;
using hush::ui::testing::UiTestWorld;

namespace {
void expectNear(Vec2 a, Vec2 b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
}
}  // namespace

TEST(RectTransformTest, CornersFollowAnchorsPivotAndTheCanvasScale) {
  UiTestWorld w;
  SceneObject& half = w.makeCanvas("Half", {640, 360});  // drawn at twice its units
  SceneObject& o = w.world.createObject("Badge", &half);
  auto& r = o.addComponent<RectTransform>();
  // The anchor is the canvas's top right corner at (640, 360). Moved by -10 each way, the pivot
  // stands at (630, 350), which is (1260, 700) on screen at twice the units. The size of 100 by 50
  // becomes 200 by 100 pixels, reaching left and down from there.
  r.anchorMin = r.anchorMax = {1, 1};
  r.pivot = {1, 1};
  r.anchoredPosition = {-10, -10};
  r.sizeDelta = {100, 50};
  auto c = r.worldCorners();
  expectNear(c[0], {1060, 600}, "bottom-left");
  expectNear(c[1], {1060, 700}, "top-left");
  expectNear(c[2], {1260, 700}, "top-right");
  expectNear(c[3], {1260, 600}, "bottom-right");

  // Stretched inside a 200 x 100 parent, 10 units in from each edge.
  RectTransform& parent = w.rect("Panel", 100, 100, 200, 100);
  SceneObject& inner = w.world.createObject("Inner", &parent.object());
  auto& s = inner.addComponent<RectTransform>();
  s.stretchToParent();
  // With stretched anchors the size is relative to the parent: 200 - 20 = 180 wide and 100 - 20 =
  // 80 high.
  s.sizeDelta = {-20, -20};
  auto ic = s.worldCorners();
  expectNear(ic[0], {110, 110}, "stretched bottom-left");
  expectNear(ic[2], {290, 190}, "stretched top-right");
  EXPECT_EQ(s.size(), Vec2(180, 80));
}

TEST(RectTransformTest, CanvasScaleBlendsWidthAndHeightByMatch) {
  struct Case {
    int width, height;
    Vec2 reference;
    float match, scale;
  };
  // A match of 0 takes the width ratio and 1 the height ratio. In the last row the ratios are 1
  // and 2, and halfway between their logarithms is the square root of 2, not 1.5.
  const Case cases[] = {
      {1280, 720, {1920, 1080}, 0.0f, 2.0f / 3.0f}, {1920, 1080, {1280, 720}, 1.0f, 1.5f},
      {1280, 1440, {1280, 720}, 0.0f, 1.0f},        {1280, 1440, {1280, 720}, 1.0f, 2.0f},
      {1280, 1440, {1280, 720}, 0.5f, 1.41421f},  // halfway in log space
  };
  for (const Case& c : cases) {
    UiTestWorld w;
    w.world.setScreen({c.width, c.height, 96});
    auto* canvas = w.root->getComponent<Canvas>();
    canvas->referenceResolution = c.reference;
    canvas->matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f) << c.width << "x" << c.height << " match " << c.match;
    // The canvas rectangle always covers the screen.
    auto corners = w.root->getComponent<RectTransform>()->worldCorners();
    expectNear(corners[0], {0, 0}, "canvas bottom-left");
    expectNear(corners[2], {float(c.width), float(c.height)}, "canvas top-right");
  }
}

TEST(RectTransformTest, MovingTheTransformMovesTheAnchoredPositionAndBack) {
  UiTestWorld w;
  RectTransform& panel = w.rect("Panel", 100, 100, 400, 300);
  RectTransform& slot = w.rect("Slot", 20, 30, 50, 50, &panel.object());
  w.step();

  // A drag writes the world position in screen pixels.
  slot.transform().setPosition({300, 250, 0});
  // The panel's corner is at (100, 100), so the slot's offset within it is (200, 150).
  EXPECT_EQ(slot.getAnchoredPosition(), Vec2(200, 150));
  expectNear(slot.worldCorners()[0], {300, 250}, "after moving the transform");

  slot.setAnchoredPosition({20, 30});
  // The setter moves the transform straight away, with no step in between.
  EXPECT_EQ(Vec2(slot.transform().position()), Vec2(120, 130));

  // Setting the field directly is picked up by the next layout.
  slot.anchoredPosition = {0, 0};
  w.step();
  EXPECT_EQ(Vec2(slot.transform().position()), Vec2(100, 100));
}

TEST(RectTransformTest, ScaleAndParentResizeApplyOnScreen) {
  UiTestWorld w;
  SceneObject& o = w.world.createObject("Icon", w.root);
  auto& r = o.addComponent<RectTransform>();  // centred on the screen
  r.sizeDelta = {100, 100};
  o.transform().setLocalScale({1.2f, 1.2f, 1});
  auto c = r.worldCorners();
  // The size of 100 grows to 120 around the centre at (640, 360), so the edges lie 60 pixels
  // either side of it.
  expectNear(c[0], {580, 300}, "scaled about the pivot");
  expectNear(c[2], {700, 420}, "scaled about the pivot");

  w.world.setScreen({1920, 1080, 96});
  w.root->getComponent<Canvas>()->matchWidthOrHeight = 0;  // 1.5 times the units
  w.step();
  c = r.worldCorners();
  expectNear((c[0] + c[2]) * 0.5f, {960, 540}, "still centred after a resize");
  // The local scale and the canvas scale multiply: 100 * 1.2 * 1.5 = 180 pixels.
  EXPECT_NEAR(c[2].x - c[0].x, 180.0f, 1e-3f);
}
