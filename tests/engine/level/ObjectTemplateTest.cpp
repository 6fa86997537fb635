// Template files copied into the scene at run time (bullets, pooled objects).

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/level/LevelLoader.h"
#include "engine/level/ObjectTemplate.h"
#include "engine/reflect/DataAsset.h"
#include "engine/reflect/TypeRegistry.h"
#include "support/ExpectNear.h"
#include "support/TempLevel.h"

namespace hush {
namespace {

// Counts creation steps over the whole process, not per world, so the fixture's constructor sets
// it back to 0 before a test body runs.
int gShotsCreated = 0;

class Shot : public Component {
 public:
  Ref<SceneObject> tip;
  Ref<SceneObject> target;
  float speed = 0;

 protected:
  void onCreate() override { ++gShotsCreated; }
};

// Fires one copy of its template on each frame while `firing` is set.
class Launcher : public Component {
 public:
  ObjectTemplate shot;
  bool firing = false;
  // Plain pointers to objects the world made; the list owns nothing, and a null result from
  // instantiate would be kept as an entry too.
  std::vector<SceneObject*> fired;

 protected:
  void onFrame() override {
    // The list's size is read before push_back grows it, so it is the index of the new copy: the
    // first lands at z = 0, the second at z = 1. The yaw of 90 degrees gives the placement a
    // rotation the test can tell from identity.
    if (firing) fired.push_back(shot.instantiate(world(), {0, 1, float(fired.size())}, math::euler({0, 90, 0})));
  }
};

// A designer's record file that names the template a weapon fires.
struct WeaponData {
  ObjectTemplate Shot;
};

class Armoury : public Component {
 public:
  // Level data gives this field as the path of a record file; the loaded record is then held here
  // by shared pointer.
  std::shared_ptr<WeaponData> weapon;
};

}  // namespace
}  // namespace hush

HUSH_REFLECT_DATA_ASSET(hush::WeaponData)

HUSH_REGISTER_TYPES(registerObjectTemplateTestTypes) {
  hush::reflect::dataAsset<hush::WeaponData>("WeaponData").field("Shot", &hush::WeaponData::Shot);
  registry.component<hush::Armoury>("Armoury").field("weapon", &hush::Armoury::weapon);
  // The registered strings are the keys and type names the JSON in these tests uses, so renaming
  // one here without the JSON makes a level fail to load.
  registry.component<hush::Shot>("Shot")
      .field("tip", &hush::Shot::tip)
      .field("target", &hush::Shot::target)
      .field("speed", &hush::Shot::speed);
  registry.component<hush::Launcher>("Launcher")
      .field("shot", &hush::Launcher::shot)
      .field("firing", &hush::Launcher::firing);
}

namespace hush {
namespace {

using testing::expectNear;

class ObjectTemplateTest : public ::testing::Test {
 protected:
  ObjectTemplateTest() {
    gShotsCreated = 0;
    // The two references differ in where they start: "~/Tip" is looked up inside the copy itself,
    // "/Range/Target" from the level's roots. The template therefore needs a level that has
    // /Range/Target.
    level.write("templates/shot.json", R"({"name": "Shot", "components": [
        {"type": "Shot", "tip": "~/Tip", "target": "/Range/Target", "speed": 30}],
      "children": [{"name": "Tip", "position": [0, 0, 0.5]}]})");
  }
  // Wraps the JSON of one component into an object at /Range/Launcher, beside the Target that the
  // template refers to. The file is rewritten on each call, while the world stays the same one.
  LevelLoadResult load(const std::string& launcher) {
    level.write("level.json", R"({"objects": [{"name": "Range", "children": [
        {"name": "Target"}, {"name": "Launcher", "components": [)" +
                                  launcher + "]}]}]}");
    return LevelLoader::load(world, level.folder());
  }
  // Dereferences both lookups unchecked, so call it only after a load that succeeded and put a
  // Launcher component on that object.
  Launcher& launcher() { return *world.find("/Range/Launcher")->getComponent<Launcher>(); }

  testing::TempLevel level;
  // Declared after the folder, so it is destroyed first, while the level's files still exist.
  World world;
};

TEST_F(ObjectTemplateTest, CopiesAreBuiltAtRunTimeWithPlacementReferencesAndCreationSteps) {
  ASSERT_TRUE(load(R"({"type": "Launcher", "shot": "templates/shot.json"})"));
  EXPECT_EQ(gShotsCreated, 0);  // checking the template at load builds nothing that stays
  // Taken after the load, so the level's own objects drop out of the later comparison.
  const std::size_t before = world.objectCount();
  launcher().firing = true;
  world.step(0.02f);
  world.step(0.02f);
  ASSERT_EQ(launcher().fired.size(), 2u);
  EXPECT_EQ(gShotsCreated, 2);
  // Two frames make two copies of two objects each, the Shot and its child Tip: 2 * 2 = 4.
  EXPECT_EQ(world.objectCount(), before + 4);
  for (std::size_t i = 0; i < 2; ++i) {
    SceneObject* s = launcher().fired[i];
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->parent(), nullptr);
    expectNear(s->transform().position(), {0, 1, float(i)});
    // A yaw of 90 degrees turns forward from +z to +x.
    expectNear(s->transform().forward(), {1, 0, 0});
    const Shot& shot = *s->getComponent<Shot>();
    EXPECT_EQ(shot.tip.get(), s->findChild("Tip"));  // each copy's own part
    EXPECT_EQ(shot.target.get(), world.find("/Range/Target"));
    EXPECT_FLOAT_EQ(shot.speed, 30);
    // Tip sits at local (0, 0, 0.5); the same turn carries that offset to +x, giving (0.5, 0, 0)
    // from the copy's position.
    expectNear(s->findChild("Tip")->transform().position(), {0.5f, 1, float(i)});
  }

  // Below a parent, the placement stays in world space.
  SceneObject& rack = world.createObject("Rack");
  // The parent is moved off the origin so that world and local placement differ: world x 5 less
  // the rack's 5 leaves local x 0.
  rack.transform().setPosition({5, 0, 0});
  SceneObject* held = launcher().shot.instantiate(world, {5, 2, 0}, Quat(1, 0, 0, 0), &rack);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->parent(), &rack);
  expectNear(held->transform().localPosition(), {0, 2, 0});
}

TEST_F(ObjectTemplateTest, ALevelWhoseTemplateCannotBeBuiltIsRefused) {
  level.write("templates/broken.json", R"({"name": "Broken", "components": [{"type": "Shot", "sped": 3}]})");
  level.write("templates/lost.json", R"({"name": "Lost", "components": [{"type": "Shot", "target": "/Nowhere"}]})");
  const std::string folder = level.folder().string();
  // An expected message runs from the outside in: the level file, the object, the component's
  // field, then the cause. For a template that exists but cannot be built, the cause repeats this
  // pattern with the template's own file and object.
  const std::pair<const char*, std::string> cases[] = {
      {"templates/none.json", "asset 'templates/none.json' does not exist in the level folder"},
      {"templates/broken.json", "the template 'templates/broken.json' cannot be built: " + folder +
                                    "/templates/broken.json: /Broken: Shot: the type has no field 'sped'"},
      {"templates/lost.json", "the template 'templates/lost.json' cannot be built: " + folder +
                                  "/templates/lost.json: /Lost: Shot.target: the path '/Nowhere' finds no object "
                                  "'Nowhere' in the level's roots"},
      {"../shot.json", "asset path '../shot.json' leads outside the level folder"},
  };
  for (const auto& [path, error] : cases) {
    const LevelLoadResult r = load(std::string(R"({"type": "Launcher", "shot": ")") + path + "\"}");
    EXPECT_EQ(r.error, folder + "/level.json: /Range/Launcher: Launcher.shot: " + error);
    // A refused load leaves no roots behind, which also lets the next case use the same world.
    EXPECT_EQ(world.roots().size(), 0u);
  }
}

TEST_F(ObjectTemplateTest, ADataAssetFileNamesATemplateFromTheLevelFolder) {
  level.write("data/rifle.json", R"({"type": "WeaponData", "Shot": "templates/shot.json"})");
  ASSERT_TRUE(load(R"({"type": "Armoury", "weapon": "data/rifle.json"})"));
  // The object is still named Launcher but carries an Armoury here, so the launcher() helper would
  // not do. The reference points into the record that the component's shared pointer keeps alive.
  const ObjectTemplate& shot = world.find("/Range/Launcher")->getComponent<Armoury>()->weapon->Shot;
  SceneObject* s = shot.instantiate(world, {1, 2, 3}, Quat(1, 0, 0, 0));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getComponent<Shot>()->target.get(), world.find("/Range/Target"));
}

TEST_F(ObjectTemplateTest, ATemplateThatNamesItselfLoadsAndCopiesOneAtATime) {
  // The template's own Launcher names the same file, so a load that built templates within
  // templates without end would never return. Its firing flag stays false, so no frame makes
  // further copies.
  level.write("templates/spawner.json",
              R"({"name": "Spawner", "components": [{"type": "Launcher", "shot": "templates/spawner.json"}]})");
  ASSERT_TRUE(load(R"({"type": "Launcher", "shot": "templates/spawner.json"})"));
  SceneObject* first = launcher().shot.instantiate(world, {0, 0, 0}, Quat(1, 0, 0, 0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getComponent<Launcher>()->shot.path(), "templates/spawner.json");
}

}  // namespace
}  // namespace hush
