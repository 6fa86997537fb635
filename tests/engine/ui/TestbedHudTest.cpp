#include <gtest/gtest.h>

#include <string>

#include "engine/core/SystemInstallers.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/level/LevelLoader.h"
#include "engine/ui/FloatingJoystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

using namespace hush;
using namespace hush::ui;

// The shipped level's on-screen stick, played through the program's own
// systems in touch mode: wherever the level puts it, a finger that lands in
// its area and slides up pushes it forward, and the finger counts as over
// the interface (so it never turns the view).
TEST(TestbedHudTest, AFingerOnTheJoystickAreaPushesTheStick) {
  World world;
  EngineConfig config;
  config.mode = RunMode::Headless;
  config.touch = true;
  installSystems(world, config);
  LevelLoadResult level = LevelLoader::load(world, std::string(HUSH_SOURCE_DIR) + "/levels/testbed");
  ASSERT_TRUE(level.ok) << level.error;
  FloatingJoystick* stick = world.findComponent<FloatingJoystick>();
  ASSERT_NE(stick, nullptr);
  world.step(1.0f / 60.0f);

  auto corners = stick->getComponent<RectTransform>()->worldCorners();
  Vec2 landing = (corners[0] + corners[2]) * 0.5f;
  InputSystem& input = *world.system<InputSystem>();
  input.queue(InputEvent::mouseMove(landing));
  input.queue(InputEvent::mouseDown(MouseButton::Left));  // finger 0 in touch mode
  world.step(1.0f / 60.0f);
  EXPECT_TRUE(stick->held());
  EXPECT_TRUE(world.system<UiSystem>()->isPointerOverUi(0));

  input.queue(InputEvent::mouseMove(landing + Vec2(0, 400)));
  world.step(1.0f / 60.0f);
  EXPECT_NEAR(stick->vertical(), 1.0f, 1e-3f);
  EXPECT_NEAR(stick->horizontal(), 0.0f, 1e-3f);

  input.queue(InputEvent::mouseUp(MouseButton::Left));
  world.step(1.0f / 60.0f);
  EXPECT_FALSE(stick->held());
  EXPECT_EQ(stick->direction(), Vec2(0, 0));
}
