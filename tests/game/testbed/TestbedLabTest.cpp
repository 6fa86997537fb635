#include <gtest/gtest.h>

#include <string>

#include "engine/core/SystemInstallers.h"
#include "engine/core/World.h"
#include "engine/level/LevelLoader.h"
#include "engine/physics/CharacterController.h"
#include "game/core/GameManager.h"
#include "game/world/InventorySystem.h"
#include "game/world/LabBox.h"
#include "game/world/Potion.h"
#include "game/world/PotionPot.h"

using namespace hush;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
const std::string kLevel = std::string(HUSH_SOURCE_DIR) + "/levels/testbed";

// The shipped testbed, headless, with the storage room's lab at hand; the
// objects are used as the interaction button uses them.
struct Lab {
  World world;
  GameManager* gm = nullptr;
  SceneObject* player = nullptr;

  Lab() {
    EngineConfig config;
    config.mode = RunMode::Headless;
    installSystems(world, config);
    LevelLoadResult level = LevelLoader::load(world, kLevel);
    EXPECT_TRUE(level.ok) << level.error;
    // The lab's checkpoints and restart belong to the level's game manager;
    // one is added, as a level places it, where the testbed has none yet.
    gm = world.findComponent<GameManager>();
    if (!gm) gm = &world.createObject("Game").addComponent<GameManager>();
    player = world.find("/Testbed/Player");
    step();
  }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) world.step(kFrame);
  }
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
  void standAt(const Vec3& p) {
    auto* cc = player->getComponent<CharacterController>();
    cc->setEnabled(false);
    player->transform().setPosition(p);
    cc->setEnabled(true);
    step();
  }
  bool carries(const char* key) { return world.findComponent<InventorySystem>()->IsItemExist(key); }
  // Brings the three ingredients in the pot's order, checkpointing at each.
  void collect() {
    for (const char* name : {"Red Potion", "Green Potion", "Blue Potion"}) {
      standAt(at(name).transform().position() + Vec3(0, 0.98f, -0.8f));
      const Vec3 stood = player->transform().position();
      use<Potion>(name);
      EXPECT_FALSE(at(name).activeSelf()) << name;
      EXPECT_LT(glm::distance(gm->playerSavePosition, stood), 0.01f) << name;
    }
  }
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

  lab.standAt({2.2f, 0.98f, 20.4f});
  lab.use<LabBox>("Lab Box");
  EXPECT_TRUE(lab.labDone());
  EXPECT_FALSE(lab.carries("redpotion"));
  EXPECT_LT(glm::distance(lab.gm->playerSavePosition, lab.player->transform().position()), 0.01f);
  lab.use<Potion>("Lab Box/Product/Final Potion");
  EXPECT_TRUE(lab.carries("finalpotion"));

  lab.gm->LoadInitialGameState();
  for (int i = 0; i < 600 && lab.gm->loading; ++i) lab.step();
  ASSERT_FALSE(lab.gm->loading);
  EXPECT_FALSE(lab.labDone());
  EXPECT_FALSE(lab.at("Lab Box/Product").activeSelf());
  EXPECT_FALSE(lab.carries("finalpotion"));
  EXPECT_EQ(lab.at("Potion Pot/Rim").childCount(), 0u);
  for (const char* name : {"Red Potion", "Green Potion", "Blue Potion"}) EXPECT_TRUE(lab.at(name).activeSelf()) << name;

  // And the lab plays through again.
  lab.collect();
  lab.use<LabBox>("Lab Box");
  EXPECT_TRUE(lab.labDone());
}
