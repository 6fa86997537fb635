#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/TempLevel.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/level/LevelLoader.h"
#include "engine/level/WorldDigest.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"

using namespace hush;

namespace {

// A switch whose flipped flag is run-time state: seen by digests, never level data.
class Switch : public Component {
 public:
  float travel = 1.0f;
  bool flipped = false;
};

}  // namespace

HUSH_REGISTER_TYPES(registerDigestTestTypes) {
  registry.component<Switch>("DigestTestSwitch").field("travel", &Switch::travel).state("flipped", &Switch::flipped);
}

namespace {

// A lamp on a table in a room: enough to move, hide, re-parent and retune.
struct Room {
  World world;
  SceneObject& room = world.createObject("Room");
  SceneObject& table = world.createObject("Table", &room);
  SceneObject& lamp = world.createObject("Lamp", &table);
  Light& light = lamp.addComponent<Light>();
  MeshRenderer& shade = lamp.addComponent<MeshRenderer>();

  Room() {
    table.transform().setLocalPosition({1, 0, 2});
    lamp.transform().setLocalPosition({0, 0.8f, 0});
    world.step(1.0f / 60.0f);
  }
  WorldDigest digest() const { return WorldDigest::take(world); }
};

struct Change {
  const char* what;
  std::function<void(Room&)> apply;
  std::function<void(Room&)> undo;
  const char* object;
  const char* field;
};

}  // namespace

// Each change shows as one record by object path and field name, and undoing
// it gives the first digest back.
TEST(WorldDigestTest, NamesTheObjectAndFieldOfEachChangeAndUndoingItRestoresTheDigest) {
  const Change changes[] = {
      {"hidden", [](Room& r) { r.lamp.setActive(false); }, [](Room& r) { r.lamp.setActive(true); }, "/Room/Table/Lamp",
       "active"},
      {"moved",
       [](Room& r) {
         r.lamp.transform().setLocalPosition({0, 0.81f, 0});
       },
       [](Room& r) {
         r.lamp.transform().setLocalPosition({0, 0.8f, 0});
       },
       "/Room/Table/Lamp", "position"},
      {"turned",
       [](Room& r) {
         r.table.transform().setLocalEulerAngles({0, 30, 0});
       },
       [](Room& r) {
         r.table.transform().setLocalEulerAngles({0, 0, 0});
       },
       "/Room/Table", "rotation"},
      {"scaled",
       [](Room& r) {
         r.table.transform().setLocalScale({1, 0.5f, 1});
       },
       [](Room& r) {
         r.table.transform().setLocalScale({1, 1, 1});
       },
       "/Room/Table", "scale"},
      {"retagged", [](Room& r) { r.table.setTag("Qab"); }, [](Room& r) { r.table.setTag("Untagged"); }, "/Room/Table",
       "tag"},
      {"switched off", [](Room& r) { r.light.setEnabled(false); }, [](Room& r) { r.light.setEnabled(true); },
       "/Room/Table/Lamp", "Light.enabled"},
      {"dimmed", [](Room& r) { r.light.intensity += 0.5f; }, [](Room& r) { r.light.intensity -= 0.5f; },
       "/Room/Table/Lamp", "Light.intensity"},
      {"recoloured inside a record", [](Room& r) { r.shade.material.baseColor = Color(1, 0, 0); },
       [](Room& r) { r.shade.material.baseColor = Color(); }, "/Room/Table/Lamp", "MeshRenderer.material"},
  };
  for (const Change& c : changes) {
    Room r;
    const WorldDigest first = r.digest();
    c.apply(r);
    const WorldDigest changed = r.digest();
    EXPECT_NE(changed.value(), first.value()) << c.what;
    const auto diff = first.differencesTo(changed);
    ASSERT_EQ(diff.size(), 1u) << c.what;
    EXPECT_EQ(diff[0].object, c.object) << c.what;
    EXPECT_EQ(diff[0].field, c.field) << c.what;
    EXPECT_NE(diff[0].before, diff[0].after) << c.what << ": " << diff[0].describe();
    c.undo(r);
    EXPECT_EQ(r.digest().value(), first.value()) << c.what;
    EXPECT_TRUE(first.differencesTo(r.digest()).empty()) << c.what;
  }
}

// A placement that comes back within a few float steps of where it was is the
// same state; a millimetre is not. A rotation's two quaternions are one turn.
TEST(WorldDigestTest, ComparesNumbersOnItsGridAndRotationsWhateverTheirSign) {
  Room r;
  const WorldDigest first = r.digest();
  Transform& lamp = r.lamp.transform();
  lamp.setLocalPosition({1e-6f, 0.8f + 2e-6f, -1e-6f});
  r.light.intensity += 1e-6f;
  EXPECT_EQ(r.digest().value(), first.value());
  lamp.setLocalPosition({0.001f, 0.8f, 0});
  EXPECT_NE(r.digest().value(), first.value());

  lamp.setLocalPosition({0, 0.8f, 0});
  lamp.setLocalEulerAngles({10, 200, 0});
  const WorldDigest turned = r.digest();
  const Quat q = lamp.localRotation();
  lamp.setLocalRotation(Quat(-q.w, -q.x, -q.y, -q.z));
  EXPECT_EQ(r.digest().value(), turned.value());
}

// Objects that come or go are listed with the side that lacks them; siblings
// of one name are told apart by their place among their namesakes.
TEST(WorldDigestTest, ListsObjectsOnlyOneSideHasAndTellsNamesakesApart) {
  Room r;
  r.world.createObject("Chair", &r.room);
  SceneObject& second = r.world.createObject("Chair", &r.room);
  const WorldDigest first = r.digest();
  second.transform().setLocalPosition({0, 0, 1});
  auto diff = first.differencesTo(r.digest());
  ASSERT_EQ(diff.size(), 1u);
  EXPECT_EQ(diff[0].object, "/Room/Chair#1");

  r.world.createObject("Bullet");
  diff = first.differencesTo(r.digest());
  ASSERT_GT(diff.size(), 1u);
  EXPECT_EQ(diff.back().object, "/Bullet");
  EXPECT_EQ(diff.back().before, "(none)");
}

// An asset a level names is written as its path, so two loads of one level,
// in two worlds, give equal digests, and a report reads the file's name.
TEST(WorldDigestTest, WritesALevelsAssetsAsTheirPathsSoTwoLoadsCompare) {
  hush::testing::TempLevel dir;
  AudioClip("knock", 1, 8000, std::vector<float>(800, 0.5f)).save(dir.folder() / "knock.wav");
  AudioClip("creak", 1, 8000, std::vector<float>(800, 0.25f)).save(dir.folder() / "creak.wav");
  dir.write("level.json",
            R"({"objects": [{"name": "Speaker", "components": [{"type": "AudioSource", "clip": "knock.wav"}]},
                                          {"name": "Other", "components": [{"type": "AudioSource", "clip": "creak.wav"}]}]})");
  World a, b;
  ASSERT_TRUE(LevelLoader::load(a, dir.folder()).ok);
  ASSERT_TRUE(LevelLoader::load(b, dir.folder()).ok);
  const WorldDigest first = WorldDigest::take(a);
  EXPECT_EQ(first.value(), WorldDigest::take(b).value());

  AudioSource* speaker = b.find("/Speaker")->getComponent<AudioSource>();
  speaker->clip = b.find("/Other")->getComponent<AudioSource>()->clip;
  const auto diff = first.differencesTo(WorldDigest::take(b));
  ASSERT_EQ(diff.size(), 1u);
  EXPECT_EQ(diff[0].describe(), "/Speaker AudioSource.clip: knock.wav -> creak.wav");
}

// A registered state shows in the digest like a field, yet level data cannot
// set it and a copy starts without it.
TEST(WorldDigestTest, SeesRegisteredStatesWhichLevelDataCannotSetNorCopiesTake) {
  hush::testing::TempLevel dir;
  dir.write("level.json", R"({"objects": [{"name": "Switch", "components": [{"type": "DigestTestSwitch"}]}]})");
  World world;
  ASSERT_TRUE(LevelLoader::load(world, dir.folder()).ok);
  const WorldDigest first = WorldDigest::take(world);
  Switch* s = world.find("/Switch")->getComponent<Switch>();
  s->flipped = true;
  const auto diff = first.differencesTo(WorldDigest::take(world));
  ASSERT_EQ(diff.size(), 1u);
  EXPECT_EQ(diff[0].describe(), "/Switch DigestTestSwitch.flipped: false -> true");

  SceneObject& copy = world.instantiate(*world.find("/Switch"));
  EXPECT_FALSE(copy.getComponent<Switch>()->flipped);

  dir.write("level.json",
            R"({"objects": [{"name": "Switch", "components": [{"type": "DigestTestSwitch", "flipped": true}]}]})");
  World refused;
  const auto r = LevelLoader::load(refused, dir.folder());
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("has no field 'flipped'"), std::string::npos) << r.error;
}
