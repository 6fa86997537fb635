#include "RenderFixture.h"

using namespace hush;
using hush::test::RenderFixture;

namespace {

// The player's camera faces a blue wall, the menu camera a red one.
class CameraHandOverTest : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    addSettings({1, 1, 1, 1});
    addBox("Blue", {0, 0, 5}, {20, 20, 0.1f}, {0, 0, 1, 1});
    addBox("Red", {0, 0, -5}, {20, 20, 0.1f}, {1, 0, 0, 1});
    player = &addCamera({0, 0, 0});
    menu = &addCamera({0, 0, 0}, {0, 180, 0});
    menu->main = false;
    menu->depth = 1;
  }
  bool centreIsRed() {
    const Color c = pixel(*frame(), kWidth / 2, kHeight / 2);
    EXPECT_NE(c.r > 0.5f, c.b > 0.5f) << "neither wall, or both, at the centre";
    return c.r > 0.5f;
  }
  Camera* player = nullptr;
  Camera* menu = nullptr;
};

TEST_F(CameraHandOverTest, MenuCameraTakesTheViewWhileOnAndHandsItBack) {
  EXPECT_EQ(Camera::viewCamera(world), menu);
  EXPECT_EQ(Camera::mainCamera(world), player);  // still the one the player steers with
  EXPECT_TRUE(centreIsRed());
  menu->object().setActive(false);
  EXPECT_EQ(Camera::viewCamera(world), player);
  EXPECT_FALSE(centreIsRed());
  menu->object().setActive(true);
  EXPECT_TRUE(centreIsRed());
  menu->setEnabled(false);
  EXPECT_FALSE(centreIsRed());
}

TEST_F(CameraHandOverTest, AmongEqualDepthsTheMainCameraDrawsAndWithThePlayerOffTheMenuIsMain) {
  menu->depth = 0;
  EXPECT_EQ(Camera::viewCamera(world), player);  // flagged main
  player->main = false;
  EXPECT_EQ(Camera::viewCamera(world), player);  // first in scene order
  menu->main = true;
  EXPECT_EQ(Camera::viewCamera(world), menu);
  // The player object switched off (a full reset): the menu camera is the only one.
  menu->main = false;
  player->object().setActive(false);
  EXPECT_EQ(Camera::mainCamera(world), menu);
  EXPECT_EQ(Camera::viewCamera(world), menu);
}

}  // namespace
