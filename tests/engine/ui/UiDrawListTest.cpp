/*
 * Checks the vertices, indices and commands that the interface hands over for drawing after a
 * step. Images become quads of four vertices and six indices, written in drawing order, and
 * neighbouring quads with the same texture share one command. Colours are settled in the vertices,
 * where group transparency and a button's pressed tint are already applied. The elements are
 * placed with y pointing up, while the list measures y down from the top of the screen.
 */
#include <gtest/gtest.h>

#include "UiTestWorld.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiGroup.h"

using namespace hush;
using namespace hush::ui;
using hush::ui::testing::UiTestWorld;

TEST(UiDrawListTest, AnImageIsOneTexturedQuadInTopLeftPixels) {
  UiTestWorld w;
  auto sprite = std::make_shared<Image>(4, 2);
  UiImage& img = w.image("Icon", 100, 50, 200, 100);
  img.sprite = sprite;
  img.color = {1, 0.5f, 0.25f, 0.8f};
  w.step();

  const UiDrawList& list = w.world.system<UiSystem>()->drawList();
  ASSERT_EQ(list.commands.size(), 1u);
  EXPECT_EQ(list.commands[0].texture, sprite);
  EXPECT_EQ(list.commands[0].firstIndex, 0u);
  EXPECT_EQ(list.commands[0].indexCount, 6u);
  EXPECT_FALSE(list.commands[0].clip);
  ASSERT_EQ(list.vertices.size(), 4u);
  // Bottom-left, top-left, top-right, bottom-right; y measured down from the top.
  EXPECT_EQ(list.vertices[0].position, Vec2(100, 720 - 50));
  // The top edge is 50 + 100 = 150 pixels above the bottom, so it is 570 down from the top.
  EXPECT_EQ(list.vertices[1].position, Vec2(100, 720 - 150));
  EXPECT_EQ(list.vertices[2].position, Vec2(300, 720 - 150));
  EXPECT_EQ(list.vertices[3].position, Vec2(300, 720 - 50));
  EXPECT_EQ(list.vertices[1].uv, Vec2(0, 0));  // image row 0 at the top
  EXPECT_EQ(list.vertices[3].uv, Vec2(1, 1));
  for (const UiVertex& v : list.vertices) EXPECT_EQ(v.color, img.color);
  // Two triangles that share the diagonal from vertex 0 to vertex 2.
  EXPECT_EQ(list.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
}

TEST(UiDrawListTest, QuadsDrawInHierarchyOrderAndShareCommandsByTexture) {
  UiTestWorld w;
  auto a = std::make_shared<Image>(1, 1);
  UiImage& panel = w.image("Panel", 0, 0, 500, 500);
  UiImage& child = w.image("Child", 10, 10, 10, 10, &panel.object());
  UiImage& sibling = w.image("Sibling", 20, 20, 10, 10);
  child.sprite = a;
  // The last argument orders the canvases: 3 draws over the default canvas, and -1 further down
  // draws beneath it.
  SceneObject& top = w.makeCanvas("Top", {1280, 720}, 3);
  UiImage& over = w.image("Over", 30, 30, 10, 10, &top);
  SceneObject& bottom = w.makeCanvas("Bottom", {1280, 720}, -1);
  UiImage& under = w.image("Under", 40, 40, 10, 10, &bottom);
  (void)over;
  (void)under;
  (void)sibling;
  w.step();

  const UiDrawList& list = w.ui.drawList();
  std::vector<float> lefts;
  // Every quad has a different left edge, and its first vertex is the bottom left one, so this x
  // tells which element was drawn.
  for (std::size_t i = 0; i < list.vertices.size(); i += 4) lefts.push_back(list.vertices[i].position.x);
  EXPECT_EQ(lefts, (std::vector<float>{40, 0, 10, 20, 30}));
  // Plain, textured, then plain again for the rest: three commands.
  ASSERT_EQ(list.commands.size(), 3u);
  // Two quads of six indices, 40 and 0 in the list above: they lie on different canvases and still
  // share a command, since neither has a texture.
  EXPECT_EQ(list.commands[0].indexCount, 12u);
  EXPECT_EQ(list.commands[1].texture, a);
  EXPECT_EQ(list.commands[2].indexCount, 12u);
  // The first two commands take 12 + 6 indices, so the third starts at 18.
  EXPECT_EQ(list.commands[2].firstIndex, 18u);
}

TEST(UiDrawListTest, GroupAlphaMultipliesDownTheSubtree) {
  struct Case {
    float outer, inner;
    bool ignoreParent;
    float expected;
  };
  // The image's own alpha is 0.5 throughout, so the third row gives 0.5 * 0.5 * 0.5 = 0.125. In
  // the last row the outer 0.2 is left out.
  const Case cases[] = {
      {1, 1, false, 0.5f},
      {0.5f, 1, false, 0.25f},
      {0.5f, 0.5f, false, 0.125f},
      {0.2f, 0.5f, true, 0.25f},  // the inner group starts afresh
  };
  for (const Case& c : cases) {
    UiTestWorld w;
    RectTransform& outer = w.rect("Outer", 0, 0, 100, 100);
    outer.object().addComponent<UiGroup>().alpha = c.outer;
    RectTransform& inner = w.rect("Inner", 0, 0, 100, 100, &outer.object());
    auto& g = inner.object().addComponent<UiGroup>();
    g.alpha = c.inner;
    g.ignoreParentGroups = c.ignoreParent;
    w.image("Image", 0, 0, 10, 10, &inner.object()).color = {1, 1, 1, 0.5f};
    w.step();
    ASSERT_EQ(w.ui.drawList().vertices.size(), 4u);
    EXPECT_FLOAT_EQ(w.ui.drawList().vertices[0].color.a, c.expected);
    // The group's value does not include the image's own alpha, hence the extra factor of 0.5.
    EXPECT_FLOAT_EQ(UiGroup::alphaAt(inner.object()) * 0.5f, c.expected);
  }

  // A fully transparent group (the black screen at rest) draws nothing.
  UiTestWorld w;
  RectTransform& cover = w.rect("BlackScreen", 0, 0, 1280, 720);
  auto& group = cover.object().addComponent<UiGroup>();
  group.alpha = 0;
  cover.object().addComponent<UiImage>().color = {0, 0, 0, 1};
  w.step();
  // Nothing at all is sent, instead of a quad that covers the screen with no visible effect.
  EXPECT_TRUE(w.ui.drawList().vertices.empty());
  group.alpha = 1;
  w.step();
  EXPECT_EQ(w.ui.drawList().vertices.size(), 4u);
}

TEST(UiDrawListTest, APressedButtonDrawsWithItsPressedTint) {
  UiTestWorld w;
  UiImage& img = w.image("Run", 0, 0, 100, 100);
  img.color = {1, 1, 1, 1};
  auto& button = img.object().addComponent<Button>();
  w.touch(InputEvent::Type::TouchDown, 0, {50, 50});
  w.step();
  EXPECT_TRUE(button.isPressed());
  // The image is white, so the drawn red is that of the pressed tint itself. One step has to take
  // in the touch and also draw its result.
  EXPECT_FLOAT_EQ(w.ui.drawList().vertices[0].color.r, button.pressedColor.r);
  EXPECT_EQ(img.color, Color(1, 1, 1, 1));  // the image's own colour is kept
  w.touch(InputEvent::Type::TouchUp, 0, {50, 50});
  w.step();
  EXPECT_FLOAT_EQ(w.ui.drawList().vertices[0].color.r, 1.0f);
}
