/*
 * Plays the testbed's puzzle room in process: the rig stands the player before an object, the view
 * ray picks it, and E acts on it, while panel buttons are pressed directly. The chain in
 * playThrough depends on its order, as each step uncovers or supplies what a later one needs. It
 * runs twice with a reset between, which shows that the reset restores everything the chain uses.
 * Smaller tests cover titles and outlines, the turntable and the corridor lamp.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/SystemInstallers.h"
#include "engine/core/World.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputSystem.h"
#include "engine/level/LevelLoader.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/Outline.h"
#include "engine/ui/Button.h"
#include "game/player/PlayerCameraController.h"
#include "game/player/PlayerInteraction.h"
#include "game/puzzles/KidKeySystem.h"
#include "game/puzzles/LockSystem.h"
#include "game/world/Door.h"
#include "game/world/Drawer.h"
#include "game/world/InventoryItem.h"
#include "game/world/InventoryItemGui.h"
#include "game/world/InventorySystem.h"
#include "game/world/Rotate.h"
#include "tests/game/testbed/TestbedRig.h"

using namespace hush;

namespace {

// The testbed, with a hand that stands the player in front of an object,
// looks at it and presses E, as a player would.
struct Room : testbed::TestbedRig {
  // Acts on whatever the view rests on, so a lookAt has to come first.
  void pressE() { tap(Key::E); }
  // Goes straight to the button, with no pointer or view involved, and gives each press two frames
  // to take effect. With times at 0 it does nothing.
  void press(const std::string& button, int times = 1) {
    for (int i = 0; i < times; ++i) {
      at(button).getComponent<ui::Button>()->press();
      step(2);
    }
  }
  bool carries(const char* key) { return world.findComponent<InventorySystem>()->IsItemExist(key); }
};

}  // namespace

TEST(TestbedWorldTest, EveryUsableObjectIsOutlinedAndTitledInPersian) {
  Room room;
  int count = 0;
  for (Interactable* i : room.world.findComponents<Interactable>(true)) {
    ++count;
    // Objects switched off at load (the held gun) find their outline when first switched on.
    EXPECT_NE(i->object().getComponent<Outline>(), nullptr) << i->object().path();
    ASSERT_TRUE(i->Data) << i->object().path();
    // Letters of the Arabic block U+0600 to U+06FF start with a UTF-8 byte from 0xD8 to 0xDB; the
    // letter ق, for instance, is D9 82. The cast matters where char is signed, as 0xD9 would then
    // compare as -39. Latin and empty titles fail.
    EXPECT_GE(static_cast<unsigned char>(i->Data->Title[0]), 0xD8) << i->object().path() << " has a Persian title";
  }
  // Keeps the loop from passing on a level where it found next to nothing.
  EXPECT_GE(count, 10);
}

namespace {

// The room's chain: drawer, key, chest, battery, key grid, the locked
// wardrobe and its code lock.
void playThrough(Room& room) {
  // A failed ASSERT leaves only this helper, not the test that called it, so the caller has to
  // look for failures before going on.
  const std::string W = "/World Objects/";
  SceneObject& drawer = room.at(W + "Drawer Cabinet/Drawer");
  ASSERT_EQ(room.lookAt(2.6f, -1.6f, {3.5f, 0.55f, -1.6f}), drawer.getComponent<Interactable>());
  room.pressE();
  room.step(50);
  EXPECT_TRUE(drawer.getComponent<Drawer>()->slided);
  SceneObject& key = room.at(W + "Drawer Cabinet/Drawer/Main Key");
  // The key is a child of the drawer and moves with it, so its position is read only after the 50
  // frames of sliding.
  ASSERT_EQ(room.lookAt(2.6f, -1.6f, key.transform().position()), key.getComponent<Interactable>());
  room.pressE();
  EXPECT_TRUE(room.carries("mainkey"));
  EXPECT_TRUE(room.at("/World HUD/Bag/Key Slot").activeSelf());
  EXPECT_EQ(room.at("/World HUD/Bag/Key Slot").getComponent<InventoryItemGui>()->shownItem(),
            key.getComponent<InventoryItem>());

  SceneObject& chest = room.at("/Testbed/Furniture/Chest");
  ASSERT_EQ(room.lookAt(-1.4f, 1.1f, {-1.4f, 0.4f, 2.3f}), chest.getComponent<Interactable>());
  room.pressE();
  EXPECT_FALSE(chest.activeSelf());
  // Same standing place as before: with the chest switched off, the view now reaches the battery.
  ASSERT_EQ(room.lookAt(-1.4f, 1.1f, {-1.4f, 0.2f, 2.3f}), room.at(W + "Battery").getComponent<Interactable>());
  room.pressE();
  EXPECT_TRUE(room.carries("Battery"));

  SceneObject& device = room.at(W + "Grid Device");
  ASSERT_EQ(room.lookAt(-2.8f, -2.6f, {-3.95f, 1.35f, -2.6f}), device.getComponent<Interactable>());
  room.pressE();
  EXPECT_TRUE(room.at("/World HUD/Grid Panel").activeSelf());
  EXPECT_FALSE(room.carries("Battery"));
  room.step(120);
  for (int cell : {1, 3, 5, 7}) room.press("/World HUD/Grid Panel/Content/Cell " + std::to_string(cell) + "/Tile");
  room.step(90);
  EXPECT_TRUE(device.getComponent<KidKeySystem>()->completed);
  EXPECT_TRUE(room.at("/World HUD/Grid Panel/Code Hint").activeSelf());
  room.press("/World HUD/Grid Panel/Close");

  SceneObject& leaf = room.at(W + "Wardrobe/Hinge/Leaf");
  ASSERT_EQ(room.lookAt(-2.6f, -3.4f, leaf.transform().position()), leaf.getComponent<Interactable>());
  room.pressE();
  room.step(70);
  // Waits the same 70 frames as the check after unlocking, so a door that was going to open would
  // have had its time.
  EXPECT_FALSE(leaf.getComponent<Door>()->isOpen) << "locked";
  ASSERT_EQ(room.lookAt(-1.72f, -3.5f, {-1.72f, 1.25f, -4.6f}), room.at(W + "Lock Pad").getComponent<Interactable>());
  room.pressE();
  ASSERT_TRUE(room.at("/World HUD/Lock Panel").activeSelf());
  const char* code = "2580";
  // One press moves a wheel on by one, so the digit is the number of presses: '8' gives eight and
  // '0' none. This counts on every wheel standing at 0, in the second play-through as well.
  for (int wheel = 0; wheel < 4; ++wheel)
    room.press("/World HUD/Lock Panel/Wheels/Wheel " + std::to_string(wheel), code[wheel] - '0');
  EXPECT_TRUE(room.world.findComponent<LockSystem>(true)->correctPassword);
  EXPECT_FALSE(room.at("/World HUD/Lock Panel").activeSelf());
  EXPECT_EQ(room.at(W + "Lock Pad").getComponent<Interactable>()->Data->Title, "قفل باز شد");
  room.step(70);
  // E is not pressed on the leaf again; solving the lock opens it.
  EXPECT_TRUE(leaf.getComponent<Door>()->isOpen);
}

// What a restart from the initial state does to the room's objects: every
// interactable and lock restored, the inventory emptied, every door shut and
// locked.
void restart(Room& room) {
  // The true argument takes in inactive objects, which matters here because the opened chest was
  // switched off.
  for (Interactable* i : room.world.findComponents<Interactable>(true)) i->LoadInitialSavedState();
  for (LockSystem* l : room.world.findComponents<LockSystem>(true)) l->LoadInitialSavedState();
  room.world.findComponent<InventorySystem>()->ResetInventory();
  for (Door* d : room.world.findComponents<Door>(true)) {
    d->ResetDoor();
    d->SetLocked(true);
  }
  for (const char* panel : {"/World HUD/Grid Panel", "/World HUD/Lock Panel"}) room.at(panel).setActive(false);
  room.step(30);
}

}  // namespace

TEST(TestbedWorldTest, TheRoomCanBePlayedThroughWithTheEKeyAndAgainAfterARestart) {
  Room room;
  playThrough(room);
  // A second round from a half-played room would only add misleading failures.
  if (::testing::Test::HasFailure()) return;
  restart(room);
  EXPECT_FALSE(room.carries("mainkey"));
  EXPECT_TRUE(room.at("/Testbed/Furniture/Chest").activeSelf());
  playThrough(room);
}
TEST(TestbedWorldTest, TheToyRidesItsTurntable) {
  Room room;
  SceneObject& toy = room.at("/World Objects/Toy");
  room.step(60);
  EXPECT_EQ(toy.parent(), &room.at("/World Objects/Turntable"));
  const Vec3 before = toy.transform().position();
  room.step(60);
  // More than 5 cm of travel in one second with the height kept within 2 cm means the toy is
  // carried round level, not falling or being lifted.
  EXPECT_GT(glm::distance(toy.transform().position(), before), 0.05f) << "carried round";
  EXPECT_NEAR(toy.transform().position().y, before.y, 0.02f);
}

TEST(TestbedWorldTest, TheCorridorLampComesOnWhenThePlayerWalksIn) {
  Room room;
  SceneObject& lamp = room.at("/World Objects/Corridor Lamp");
  room.world.system<InputSystem>()->playScript(InputScript::load(std::string(HUSH_SOURCE_DIR) + "/levels/testbed/walk.input"));
  room.step(100);
  // The lamp is checked dark first, so that finding it lit 70 frames later is due to the walk and
  // not to how the level loads.
  EXPECT_FALSE(lamp.activeSelf()) << "still in the showcase room";
  room.step(70);  // through the back doorway into the corridor
  EXPECT_TRUE(lamp.activeSelf());
}
