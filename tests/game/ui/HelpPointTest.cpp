/*
 * Places a help point at a given distance from the camera, runs one frame and checks whether its
 * label is shown and which way the point faces. The 5 m limit itself counts as too far.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "game/player/PlayerCameraController.h"
#include "game/ui/HelpPoint.h"
#include "tests/support/ExpectNear.h"

using namespace hush;

namespace {

TEST(HelpPointTest, ShowsWithinFiveMetresFacingAwayFromTheCameraAndHidesAtFive) {
  struct Case {
    float distance;
    bool shown;
  };
  for (const Case c : {Case{4.9f, true}, Case{5.0f, false}, Case{7.0f, false}}) {
    SCOPED_TRACE(c.distance);
    World world;
    SceneObject& player = world.createObject("Player");
    SceneObject& camera = world.createObject("Camera", &world.createObject("Head", &player));
    camera.addComponent<PlayerCameraController>();
    camera.transform().setPosition({1, 1.6f, 2});
    SceneObject& point = world.createObject("Help");
    auto& help = point.addComponent<HelpPoint>();
    SceneObject& label = world.createObject("Label", &point);
    help.UI = &label;
    // The label starts in the opposite state, so the component has to change it for the check to
    // pass.
    label.setActive(!c.shown);
    // Off to the side and above, so the facing is not along an axis.
    const Vec3 offset = glm::normalize(Vec3{3, 1, 4}) * c.distance;
    // The distance is measured from the camera, not the player, who stays at the origin: at 4.9 m
    // from the camera this point is about 7.5 m from the player.
    point.transform().setPosition(camera.transform().position() + offset);
    world.step(1.0f / 60.0f);
    EXPECT_EQ(label.activeSelf(), c.shown);
    if (c.shown) hush::testing::expectNear(point.transform().forward(), glm::normalize(offset));
  }
}

}  // namespace
