// The level's physics settings: layer names, the collision matrix, the
// ignore-ray layer and whether queries see triggers, as level data sets them.

#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "engine/level/LevelLoader.h"
#include "engine/reflect/TypeRegistry.h"
#include "support/TempLevel.h"

namespace hush::test {
namespace {

// Gives the level loader a layer mask to fill from JSON, so the tests can check how names turn
// into bits.
class LayerProbe : public Component {
 public:
  LayerSet surfaces;
};

}  // namespace
}  // namespace hush::test

HUSH_REGISTER_TYPES(registerPhysicsSettingsTestTypes) {
  // These two strings are what the level text uses as the component's "type" and as its key, so
  // they must match kSettings and the cases below.
  registry.component<hush::test::LayerProbe>("LayerProbe").field("surfaces", &hush::test::LayerProbe::surfaces);
}

namespace hush::test {
namespace {

// Floor gives its layer by name and its mask as a list, while Numbered gives its layer by number
// and its mask as a single name, so both spellings of each are loaded.
const char* const kSettings = R"({
  "physics": {
    "layers": { "Wood": 8, "Tile": 9, "Shot": 12, "Glass": 13 },
    "ignoreCollisions": [ ["Shot", "Shot"], ["Shot", "Tile"] ],
    "ignoreRayLayer": "Glass",
    "queriesHitTriggers": false,
    "gravity": [0, -5, 0]
  },
  "objects": [
    { "name": "Floor", "layer": "Wood", "components": [ { "type": "LayerProbe", "surfaces": ["Wood", "Tile"] } ] },
    { "name": "Numbered", "layer": 9, "components": [ { "type": "LayerProbe", "surfaces": "Shot" } ] }
  ]
})";

class PhysicsSettingsTest : public PhysicsTest {
 protected:
  // Writes the text to level.json in the temporary folder and loads it into the fixture's world; a
  // further call in the same test replaces the file's text.
  LevelLoadResult load(const std::string& text) {
    level.write("level.json", text);
    return LevelLoader::load(world, level.folder());
  }
  // Returns the error without the leading path of level.json, which differs with the temporary
  // folder. An error that lacks this prefix comes back whole, so the comparison in the test then
  // shows it.
  std::string refusal(const std::string& text) {
    LevelLoadResult r = load(text);
    EXPECT_FALSE(r.ok);
    const std::string prefix = (level.folder() / "level.json").string() + ": ";
    return r.error.rfind(prefix, 0) == 0 ? r.error.substr(prefix.size()) : r.error;
  }
  testing::TempLevel level;
};

TEST_F(PhysicsSettingsTest, LevelNamesLayersAndObjectsAndMasksUseTheNames) {
  // The load after << runs only if the assertion fails, so a good level is loaded once.
  ASSERT_TRUE(load(kSettings)) << load(kSettings).error;
  SceneObject& floor = *world.find("/Floor");
  EXPECT_EQ(floor.layer(), 8);
  EXPECT_EQ(world.find("/Numbered")->layer(), 9);  // numbers stay accepted
  EXPECT_EQ(floor.getComponent<LayerProbe>()->surfaces.bits, physics::layerBit(8) | physics::layerBit(9));
  EXPECT_EQ(world.find("/Numbered")->getComponent<LayerProbe>()->surfaces.bits, physics::layerBit(12));
  const PhysicsSettings& s = world.physicsSettings();
  // The built-in names stay in place beside the level's own. Moving the ignore-ray role to Glass,
  // 13, leaves the name IgnoreRay on layer 2.
  EXPECT_EQ(s.layerNamed("Default"), 0);
  EXPECT_EQ(s.layerNamed("IgnoreRay"), 2);
  EXPECT_EQ(s.ignoreRayLayer, 13);
}

TEST_F(PhysicsSettingsTest, PhysicsFollowsTheLevelsMatrixRayLayerTriggersAndGravity) {
  ASSERT_TRUE(load(kSettings));
  // Three boxes stand in line along +z, at 2, 3 and 4, so the object a ray reports tells which of
  // them it skipped.
  auto& glass = box("Glass", {0, 0, 2}, {2, 2, 0.1f});
  glass.setLayer(13);
  auto& trigger = box("Trigger", {0, 0, 3}, {2, 2, 0.1f});
  trigger.getComponent<BoxCollider>()->isTrigger = true;
  auto& old = box("Old Ignore Ray", {0, 0, 4}, {2, 2, 0.1f});
  old.setLayer(2);
  RaycastHit hit;
  // The default mask now skips Glass, not layer 2; triggers are not seen.
  ASSERT_TRUE(Physics::raycast(world, {0, 0, 0}, {0, 0, 1}, hit, 10));
  EXPECT_EQ(hit.object, &old);
  ASSERT_TRUE(Physics::raycast(world, {0, 0, 0}, {0, 0, 1}, hit, 10, physics::kAllLayers, QueryTriggers::Collide));
  EXPECT_EQ(hit.object, &glass);

  EXPECT_FALSE(physics.layersCollide(12, 12));
  // The level lists this pair as Shot, Tile; asking in the opposite order shows that the rule
  // holds both ways.
  EXPECT_FALSE(physics.layersCollide(9, 12));
  EXPECT_TRUE(physics.layersCollide(8, 12));
  EXPECT_FLOAT_EQ(physics.gravity().y, -5.0f);

  // A shot falls through a tile floor and lands on a wood one.
  auto& tile = box("Tile Floor", {0, -0.5f, 10}, {4, 1, 4});
  tile.setLayer(9);
  auto& wood = box("Wood Floor", {0, -2.5f, 10}, {4, 1, 4});
  wood.setLayer(8);
  auto& shot = dynamicBox("Shot", {0, 1, 10});
  shot.setLayer(12);
  steps(150);
  // The wood top is at -2.5 + 0.5 = -2, and half the shot's 0.5 m height puts its centre at -1.75.
  // Stopped by the tile, it would rest at 0.25.
  EXPECT_NEAR(shot.transform().position().y, -1.75f, 0.05f);
}

// One refused level: the JSON value of "physics", extra keys for its single object (empty for
// none) and the error expected after the file prefix.
struct BadSettings {
  const char* physics;
  const char* object;
  const char* error;
};

TEST_F(PhysicsSettingsTest, BadSettingsAreRefusedWithTheKeyAndLeaveTheWorldsSettings) {
  const BadSettings cases[] = {
      {R"({"layers": {"Wood": 32}})", "",
       "physics.layers.Wood: expected a whole number from 0 to 31, got the number 32"},
      {R"({"layers": {"Wood": 8, "Tile": 8}})", "", "physics.layers.Wood: layer 8 is named both Tile and Wood"},
      {R"({"layers": {"Default": 5}})", "", "physics.layers.Default: the name is given to layers 0 and 5"},
      {R"({"ignoreCollisions": [["Default", "Stone"]]})", "",
       "physics.ignoreCollisions[0]: unknown layer 'Stone' (the level's layers: Default (0), IgnoreRay (2))"},
      {R"({"ignoreCollisions": [["Default"]]})", "",
       "physics.ignoreCollisions[0]: expected a pair of layers [\"A\", \"B\"], got a list of 1"},
      {R"({"ignoreRayLayer": 40})", "",
       "physics.ignoreRayLayer: expected a layer name or a whole number from 0 to 31, got the number 40"},
      {R"({"queriesHitTriggers": 1})", "", "physics.queriesHitTriggers: expected true or false, got the number 1"},
      {R"({"gravity": [0, -9.81]})", "", "physics.gravity: expected [x, y, z], got a list of 2"},
      {R"({"layer": {}})", "",
       "physics: unknown key 'layer' (physics settings have layers, ignoreCollisions, "
       "ignoreRayLayer, queriesHitTriggers, gravity)"},
      {R"({"layers": {"Wood": 8}})", R"("layer": "Wod")",
       "/A: layer: unknown layer 'Wod' (the level's layers: Default (0), IgnoreRay (2), Wood (8))"},
      {R"({"layers": {"Wood": 8}})", R"("components": [{"type": "LayerProbe", "surfaces": ["Wood", 8]}])",
       "/A: LayerProbe.surfaces[1]: expected a layer name, got the number 8"},
  };
  for (const BadSettings& c : cases) {
    // An empty object string adds no comma, so the text stays valid JSON: {"ignoreRayLayer": 40}
    // becomes {"physics": {"ignoreRayLayer": 40}, "objects": [{"name": "A"}]}. The fixed name A is
    // why object errors begin with "/A:".
    const std::string text = std::string(R"({"physics": )") + c.physics + R"(, "objects": [{"name": "A")" +
                             (*c.object ? std::string(", ") + c.object : "") + "}]}";
    EXPECT_EQ(refusal(text), c.error) << c.physics << " " << c.object;
    // A refused level keeps the world's settings.
    EXPECT_EQ(world.physicsSettings().layerNamed("Wood"), -1);
  }
}

}  // namespace
}  // namespace hush::test
