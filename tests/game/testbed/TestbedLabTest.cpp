/*
 * Plays the storage room's lab from loose ingredients to the final potion, then restarts the game
 * and plays it again. Objects are used by calling their Interact directly, so no aiming or key
 * press is involved, and each use is followed by one frame before its effects are checked. The
 * restart must undo what the first pass changed: potions, pot, lab box and inventory.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/SystemInstallers.h"
#include "engine/core/World.h"
#include "engine/level/LevelLoader.h"
#include "engine/physics/CharacterController.h"
#include "game/core/GameManager.h"
#include "game/ui/TaskSystem.h"
#include "game/world/InventorySystem.h"
#include "game/world/LabBox.h"
#include "game/world/Potion.h"
#include "game/world/PotionPot.h"
#include "tests/game/testbed/TestbedRig.h"

using namespace hush;

namespace {

// The testbed with the storage room's lab at hand; the objects are used as
// the interaction button uses them.
struct Lab : testbed::TestbedRig {
  GameManager* gm = world.findComponent<GameManager>();

  // Paths are relative to /Lab/ and must name an existing object, because callers get a reference.
  SceneObject& at(const std::string& path) {
    SceneObject* o = world.find("/Lab/" + path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  template <class T>
  T& use(const std::string& path) {
    T* c = at(path).getComponent<T>();
    EXPECT_NE(c, nullptr) << path;
    c->Interact();
    step();
    return *c;
  }
  bool carries(const char* key) { return world.findComponent<InventorySystem>()->IsItemExist(key); }
  // Brings the three ingredients in the pot's order, checkpointing at each.
  void collect() {
    for (const char* name : {"Red Potion", "Green Potion", "Blue Potion"}) {
      placeAt(at(name).transform().position() + Vec3(0, 0.98f, -0.8f));
      // Read before the potion is used, as the checkpoint must match where the player stood at
      // that moment, to within 1 cm.
      const Vec3 stood = player->transform().position();
      use<Potion>(name);
      EXPECT_FALSE(at(name).activeSelf()) << name;
      EXPECT_LT(glm::distance(gm->playerSavePosition, stood), 0.01f) << name;
    }
  }
  // Needs both the product and the green display, so a false result can mean that just one is off;
  // the restart check therefore tests the product separately.
  bool labDone() { return at("Lab Box/Product").activeSelf() && at("Lab Box/Display/Green").activeSelf(); }
};

}  // namespace

TEST(TestbedLabTest, ThePotionsMakeTheFinalPotionAndTheMixtureAndARestartPutsAllBack) {
  Lab lab;
  ASSERT_TRUE(lab.gm->initialized());
  EXPECT_FALSE(lab.labDone());
  lab.collect();
  lab.use<PotionPot>("Potion Pot");
  EXPECT_EQ(lab.at("Potion Pot/Rim").childCount(), 1u) << "picked up red, green, blue";

  // The story's lab task comes after hiding from the enemy.
  TaskSystem& tasks = TaskSystem::Instance();
  // Completed in story order, each one moving the current task on, until the lab's own task is
  // current and the lab box can complete it.
  for (const char* done : {"Player", "Find", "door", "Caset", "Hide"}) tasks.CompleteTask(done);
  ASSERT_EQ(tasks.currentKey(), "Exir");
  lab.placeAt({2.2f, 0.98f, 20.4f});
  lab.use<LabBox>("Lab Box");
  EXPECT_TRUE(lab.labDone());
  EXPECT_EQ(tasks.currentKey(), "Shoot") << "the lab box completes the task";
  EXPECT_FALSE(lab.carries("redpotion"));
  EXPECT_LT(glm::distance(lab.gm->playerSavePosition, lab.player->transform().position()), 0.01f);
  lab.use<Potion>("Lab Box/Product/Final Potion");
  EXPECT_TRUE(lab.carries("finalpotion"));

  lab.gm->LoadInitialGameState();
  // Loading spans several frames; the limit of 600 ends the test with a failure instead of a hang
  // if it never finishes.
  for (int i = 0; i < 600 && lab.gm->loading; ++i) lab.step();
  ASSERT_FALSE(lab.gm->loading);
  EXPECT_FALSE(lab.labDone());
  EXPECT_FALSE(lab.at("Lab Box/Product").activeSelf());
  EXPECT_FALSE(lab.carries("finalpotion"));
  EXPECT_EQ(lab.at("Potion Pot/Rim").childCount(), 0u);
  for (const char* name : {"Red Potion", "Green Potion", "Blue Potion"}) EXPECT_TRUE(lab.at(name).activeSelf()) << name;

  // And the lab plays through again.
  lab.collect();
  // The pot is left out this time: the collected potions alone are enough for the lab box.
  lab.use<LabBox>("Lab Box");
  EXPECT_TRUE(lab.labDone());
}
