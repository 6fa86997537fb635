/*
 * Checks which camera a world chooses and how a camera turns viewport points into rays and back.
 * The tests of the choice change flags, enabled states and parents step by step and ask again
 * after each change, so an expectation rests on the state left by the steps before it. The
 * projection tests set the screen size first, as the aspect ratio depends on it.
 */
#include <gtest/gtest.h>

#include "support/ExpectNear.h"

#include "engine/core/World.h"
#include "engine/render/Camera.h"

using namespace hush;

namespace {

using hush::testing::expectNear;

TEST(CameraTest, MainCameraIsTheFlaggedOneOrElseTheFirstActiveEnabledOne) {
  World world;
  Camera& a = world.createObject("A").addComponent<Camera>();
  Camera& b = world.createObject("B").addComponent<Camera>();
  EXPECT_EQ(Camera::mainCamera(world), &a);
  b.main = true;
  EXPECT_EQ(Camera::mainCamera(world), &b);
  // b keeps its flag, but a disabled camera is no candidate, so the choice falls back to a. With
  // a's object inactive too, nothing is left and the result is null.
  b.setEnabled(false);
  EXPECT_EQ(Camera::mainCamera(world), &a);
  a.object().setActive(false);
  EXPECT_EQ(Camera::mainCamera(world), nullptr);
}

// The cameras are kept as they are switched on, but chosen in scene order,
// and only from their own world.
TEST(CameraTest, MainCameraFollowsSceneOrderNotTheOrderCamerasWereSwitchedOn) {
  World other;
  other.createObject("Elsewhere").addComponent<Camera>().main = true;
  World world;
  SceneObject& first = world.createObject("First");
  SceneObject& second = world.createObject("Second");
  Camera& b = second.addComponent<Camera>();
  // Created after b, yet under First, which comes before Second: scene order is a, then b.
  Camera& a = world.createObject("Eye", &first).addComponent<Camera>();
  a.main = b.main = true;
  EXPECT_EQ(Camera::mainCamera(world), &a);
  a.object().setParent(&second);  // under second, which holds b: after it
  EXPECT_EQ(Camera::mainCamera(world), &b);
  b.setEnabled(false);
  EXPECT_EQ(Camera::mainCamera(world), &a);
  b.setEnabled(true);  // switched on last, still first in scene order
  EXPECT_EQ(Camera::mainCamera(world), &b);
  // Takes a along as Second's child, so this world has no camera left; the flagged one in the
  // other world must not stand in.
  world.destroyImmediately(second);
  EXPECT_EQ(Camera::mainCamera(world), nullptr);
}

TEST(CameraTest, NoCameraOutlivesItsWorld) {
  {
    // The inner scope destroys this world, camera included, before the next one is made.
    World gone;
    gone.createObject("Cam").addComponent<Camera>();
  }
  World world;
  EXPECT_EQ(Camera::mainCamera(world), nullptr);
  EXPECT_EQ(Camera::viewCamera(world), nullptr);
}

TEST(CameraTest, CentreRayStartsOnTheNearPlaneAlongTheViewAxis) {
  World world;
  world.setScreen({1280, 720, 96});
  SceneObject& o = world.createObject("Cam");
  o.transform().setPosition({1, 2, 3});
  o.transform().setEulerAngles({30, 90, 0});  // turned right, pitched down
  Camera& c = o.addComponent<Camera>();
  c.nearClip = 0.3f;
  const Ray r = c.viewportPointToRay({0.5f, 0.5f, 0});
  expectNear(r.direction, o.transform().forward());
  expectNear(r.origin, o.transform().position() + o.transform().forward() * 0.3f);
  // Pitched 30 degrees down and turned 90 right, forward is about (0.87, -0.5, 0).
  EXPECT_LT(r.direction.y, 0.0f);
  EXPECT_GT(r.direction.x, 0.0f);
}

TEST(CameraTest, ViewportCornersMatchTheFieldOfViewAndRoundTrip) {
  World world;
  world.setScreen({200, 100, 96});
  SceneObject& o = world.createObject("Cam");
  Camera& c = o.addComponent<Camera>();
  c.fieldOfView = 90;
  // Top edge at 45 degrees up; right edge at atan(2) to the right (aspect 2).
  const Ray top = c.viewportPointToRay({0.5f, 1.0f, 0});
  EXPECT_NEAR(math::angle(top.direction, math::kForward), 45.0f, 1e-3f);
  EXPECT_GT(top.direction.y, 0.0f);
  const Ray right = c.viewportPointToRay({1.0f, 0.5f, 0});
  // At distance 1 the half height is tan(45) = 1, and the aspect 200 / 100 doubles it to a half
  // width of 2.
  EXPECT_NEAR(std::atan2(right.direction.x, right.direction.z), std::atan(2.0f), 1e-4f);
  const struct { Vec3 viewport; } cases[] = {{{0.1f, 0.2f, 0}}, {{0.9f, 0.7f, 0}}, {{0.5f, 0.5f, 0}}};
  for (const auto& k : cases) {
    const Ray ray = c.viewportPointToRay(k.viewport);
    // The distance along the ray is arbitrary: each point on it projects back to the same x and y,
    // and z need only be positive, in front of the camera.
    const Vec3 back = c.worldToViewportPoint(ray.at(5.0f));
    EXPECT_NEAR(back.x, k.viewport.x, 1e-4f);
    EXPECT_NEAR(back.y, k.viewport.y, 1e-4f);
    EXPECT_GT(back.z, 0.0f);
  }
  const Vec3 screen = c.worldToScreenPoint({0, 0, 10});
  // The point lies on the view axis, so it lands at the middle of the 200 by 100 screen.
  EXPECT_NEAR(screen.x, 100.0f, 1e-3f);
  EXPECT_NEAR(screen.y, 50.0f, 1e-3f);
}

}  // namespace
