#include <gtest/gtest.h>

#include "RenderFixture.h"

using namespace hush;
using hush::test::RenderFixture;

namespace {

// The renderer draws what is enlisted, not what a search of the scene finds:
// every way a renderer or light leaves the scene must take it off the lists.
class RenderListsTest : public RenderFixture {
 protected:
  // An emissive red wall filling the view, seen from the origin.
  MeshRenderer& redWall(SceneObject* parent = nullptr) {
    addCamera({0, 0, 0});
    addSettings({0, 0, 0});
    MeshRenderer& wall = addBox("Wall", {0, 0, 3}, {20, 20, 1}, {0, 0, 0}, parent);
    wall.material.emission = {1, 0, 0};
    return wall;
  }
  bool redAtCentre() { return pixel(*frame(), kWidth / 2, kHeight / 2).r > 0.9f; }
};

TEST_F(RenderListsTest, RendererLeavesAndRejoinsTheViewWithItsObjectAndItsOwnFlag) {
  SceneObject& holder = world.createObject("Holder");
  MeshRenderer& wall = redWall(&holder);
  EXPECT_TRUE(redAtCentre());
  wall.setEnabled(false);
  EXPECT_FALSE(redAtCentre());
  wall.setEnabled(true);
  EXPECT_TRUE(redAtCentre());
  holder.setActive(false);  // deactivating a parent hides the child's renderer
  EXPECT_FALSE(redAtCentre());
  holder.setActive(true);
  EXPECT_TRUE(redAtCentre());
  world.destroy(wall.object());
  EXPECT_FALSE(redAtCentre());  // and nothing dangles after destruction
}

TEST_F(RenderListsTest, LightsAndSettingsFollowTheirEnabledFlag) {
  addCamera({0, 0, 0});
  RenderSettings& dim = addSettings({0, 0, 0});
  addBox("Wall", {0, 0, 3}, {20, 20, 1}, {1, 1, 1});
  Light& sun = world.createObject("Sun").addComponent<Light>();
  sun.type = LightType::Directional;
  // Shines along +Z, as the camera looks: onto the wall's near face.
  sun.intensity = 0.5f;
  const float withSun = luminance(*frame(), kWidth / 2, kHeight / 2);
  sun.setEnabled(false);
  const float withoutSun = luminance(*frame(), kWidth / 2, kHeight / 2);
  dim.setEnabled(false);  // the default ambient is brighter than black
  const float defaultAmbient = luminance(*frame(), kWidth / 2, kHeight / 2);
  EXPECT_GT(withSun, withoutSun + 0.2f);
  EXPECT_LT(withoutSun, 0.02f);
  EXPECT_GT(defaultAmbient, withoutSun + 0.05f);
}

// The game installs its systems before loading a level, but a tool or a test
// may build the scene first.
TEST(RenderListsLateSystem, RenderSystemAddedAfterTheSceneDrawsWhatIsEnabled) {
  World world;
  SceneObject& cam = world.createObject("Camera");
  cam.addComponent<Camera>().main = true;
  world.createObject("Settings").addComponent<RenderSettings>().ambientColor = {0, 0, 0, 1};
  SceneObject& wallObject = world.createObject("Wall");
  wallObject.transform().setPosition({0, 0, 3});
  wallObject.transform().setLocalScale({20, 20, 1});
  MeshRenderer& wall = wallObject.addComponent<MeshRenderer>();
  wall.material.emission = {1, 0, 0};
  SceneObject& hidden = world.createObject("Hidden");
  hidden.transform().setPosition({0, 0, 2});
  hidden.transform().setLocalScale({20, 20, 1});
  MeshRenderer& cover = hidden.addComponent<MeshRenderer>();
  cover.material.emission = {0, 0, 1};
  cover.setEnabled(false);
  world.step(1 / 60.f);

  render::RenderSystem::Options o;
  o.width = 64;
  o.height = 48;
  auto& system = world.addSystem<render::RenderSystem>(o);
  world.setScreen({64, 48, 96});
  world.step(1 / 60.f);
  const auto shot = system.capture();  // kept: the pixel pointer is into it
  const std::uint8_t* p = shot->at(32, 24);
  EXPECT_GT(p[0], 230);
  EXPECT_LT(p[2], 20);
}

}  // namespace
