#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/World.h"
#include "engine/level/WorldDigest.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"

using namespace hush;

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
