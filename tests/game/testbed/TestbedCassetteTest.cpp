#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/SystemInstallers.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/level/LevelLoader.h"
#include "engine/physics/CharacterController.h"
#include "game/player/PlayerCameraController.h"
#include "game/player/PlayerCameraHeadBob.h"
#include "game/player/PlayerInteraction.h"
#include "game/player/PlayerMovementController.h"
#include "game/ui/TaskSystem.h"
#include "game/world/Caset.h"
#include "tests/game/testbed/TestbedRig.h"

using namespace hush;

namespace {

using testbed::kFrame;

// The testbed with its cassette player found.
struct Bedroom : testbed::TestbedRig {
  Caset* caset = world.findComponent<Caset>();
  PlayerMovementController* mover = world.findComponent<PlayerMovementController>();

  void waitMessage() { step(static_cast<int>(caset->professorSound->clip->length() / kFrame) + 2); }
};

}  // namespace

// Before its task comes up (the level starts at "Player") the cassette
// upstairs just plays its message, and the player stays free to walk.
TEST(TestbedCassetteTest, PlaysItsMessageInTheBedroomOutsideItsTask) {
  Bedroom b;
  World& world = b.world;
  Caset* caset = b.caset;
  ASSERT_NE(caset, nullptr);
  ASSERT_TRUE(caset->envSound && caset->professorSound && caset->professorSound->clip && caset->director);
  EXPECT_TRUE(caset->envSound->playing());
  EXPECT_FALSE(caset->director->timeline.empty());
  auto* mover = b.mover;
  ASSERT_EQ(caset->playerMovementController.get(), mover);
  ASSERT_EQ(caset->playerCameraHeadBob.get(), world.findComponent<PlayerCameraHeadBob>());

  // Stand in the bedroom, look at it and press E.
  b.placeAt({-10.0f, 1.6f + 0.98f, 15.4f});
  b.face(caset->transform().position());
  ASSERT_EQ(world.findComponent<PlayerInteraction>()->lastInteractableObject.get(), caset);
  const std::string task = TaskSystem::Instance().currentKey();
  b.tap(Key::E);

  EXPECT_TRUE(caset->isPlaying);
  EXPECT_TRUE(caset->professorSound->playing());
  EXPECT_FALSE(caset->envSound->playing());
  EXPECT_TRUE(mover->enabled()) << "no cut-scene outside the task";
  EXPECT_FALSE(caset->director->isPlaying());
  b.waitMessage();
  EXPECT_FALSE(caset->isPlaying);
  EXPECT_FALSE(caset->envSound->playing());
  EXPECT_EQ(TaskSystem::Instance().currentKey(), task);
}

// During its task, which the story reaches after the door, the message holds
// the player while the reels turn and the play light shines, then completes
// the task and the story asks the player to hide.
TEST(TestbedCassetteTest, DuringItsTaskPlaysTheCutsceneAndCompletesIt) {
  Bedroom b;
  ASSERT_NE(b.caset, nullptr);
  TaskSystem& tasks = TaskSystem::Instance();
  for (const char* done : {"Player", "Find", "door"}) tasks.CompleteTask(done);
  ASSERT_EQ(tasks.currentKey(), "Caset");
  const int index = tasks.currentTaskIndex;
  SceneObject* light = b.world.find("/Cassette Corner/Cassette/Play Light");
  SceneObject* reel = b.world.find("/Cassette Corner/Cassette/Left Reel");
  ASSERT_TRUE(light && reel);
  const Quat still = reel->transform().localRotation();
  EXPECT_FALSE(light->activeSelf());

  b.caset->PlayCaset();
  b.step(15);
  EXPECT_FALSE(b.mover->enabled());
  EXPECT_TRUE(b.caset->director->isPlaying());
  EXPECT_TRUE(light->activeSelf());
  EXPECT_GT(glm::degrees(glm::angle(reel->transform().localRotation() * glm::inverse(still))), 10.0f);

  b.waitMessage();
  EXPECT_TRUE(b.mover->enabled());
  EXPECT_EQ(tasks.currentTaskIndex, index + 1);
  EXPECT_EQ(tasks.currentKey(), "Hide");
  EXPECT_FALSE(light->activeSelf()) << "the cut-scene ends with the message";
}
