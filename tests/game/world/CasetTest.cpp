#include "game/world/Caset.h"

#include <gtest/gtest.h>

#include "engine/physics/CharacterController.h"
#include "game/core/GameManager.h"
#include "game/player/PlayerCameraHeadBob.h"
#include "game/player/PlayerMovementController.h"
#include "tests/game/world/WorldRig.h"

using namespace hush;
using namespace world_testing;

namespace {

constexpr float kMessage = 2.0f;  // seconds of the recorded message
const Vec3 kUnsaved{99, 99, 99};

// The cassette player in a room with a player who can walk (controller,
// movement, head bob), an ambient loop, a message, a small cut-scene, the
// game manager for the checkpoint and a task list standing at "Caset".
struct CasetRig {
  WorldRig rig;
  SceneObject* player = nullptr;
  PlayerMovementController* mover = nullptr;
  PlayerCameraHeadBob* bob = nullptr;
  GameManager* gm = nullptr;
  Caset* caset = nullptr;
  AudioSource* ambient = nullptr;
  AudioSource* message = nullptr;
  media::CutsceneDirector* director = nullptr;

  CasetRig() {
    World& w = rig.world;
    SceneObject& floor = w.createObject("Floor");
    floor.transform().setPosition({0, -0.5f, 10});
    floor.addComponent<BoxCollider>().size = {20, 1, 40};
    player = &w.createObject("Player");
    player->setTag("Player");
    player->transform().setPosition({3, 1.0f, 0});
    auto& cc = player->addComponent<CharacterController>();
    cc.height = 2.0f;
    cc.radius = 0.4f;
    mover = &player->addComponent<PlayerMovementController>();
    bob = &w.createObject("Head", player).addComponent<PlayerCameraHeadBob>();
    gm = &w.createObject("Game Manager").addComponent<GameManager>();
    gm->playerSavePosition = kUnsaved;

    caset = &rig.place<Caset>("Cassette", 1.0f);
    ambient = &w.createObject("Ambient").addComponent<AudioSource>();
    ambient->clip = tone("ambient", 5.0f);
    ambient->loop = true;
    ambient->playOnEnable = true;
    message = &w.createObject("Message").addComponent<AudioSource>();
    message->clip = tone("message", kMessage);
    director = &w.createObject("Cut-scene").addComponent<media::CutsceneDirector>();
    director->timeline.duration = 10.0;
    caset->envSound = ambient;
    caset->professorSound = message;
    caset->director = director;

    rig.dialogs->dialogs.push_back({"Hide", tone("voice Hide"), "", false, true});
    rig.tasks->tasks = {{"Player", "", {}, {}}, {"Caset", "", {}, {}}, {"Hide", "", {}, {}}};
    rig.tasks->currentTaskIndex = 1;
    rig.endBuild();
  }
  const std::string& task() const { return rig.tasks->currentKey(); }
  float playerZ() const { return player->transform().position().z; }
  void holdForward(bool down) { rig.input.queue(down ? InputEvent::keyDown(Key::W) : InputEvent::keyUp(Key::W)); }
  void waitMessage(float fraction = 1.0f) { rig.step(static_cast<int>(kMessage * fraction / kFrame) + 2); }
  bool free() const { return mover->enabled() && bob->enabled(); }
};

}  // namespace

TEST(CasetTest, DuringItsTaskHoldsThePlayerForTheCutsceneThenCompletesIt) {
  CasetRig c;
  ASSERT_EQ(c.caset->playerMovementController.get(), c.mover);
  ASSERT_EQ(c.caset->playerCameraHeadBob.get(), c.bob);
  ASSERT_TRUE(c.ambient->playing());

  c.caset->Interact();
  EXPECT_TRUE(c.rig.log.contains("Interacted with Cassette"));
  EXPECT_TRUE(c.caset->isPlaying);
  EXPECT_FALSE(c.ambient->playing());
  EXPECT_TRUE(c.message->playing());
  EXPECT_TRUE(c.director->isPlaying());
  EXPECT_FALSE(c.mover->enabled());
  EXPECT_FALSE(c.bob->enabled());

  // Walking is refused for the whole message, and a second use starts nothing.
  const float z = c.playerZ();
  c.holdForward(true);
  c.waitMessage(0.5f);
  c.caset->Interact();
  EXPECT_NEAR(c.playerZ(), z, 0.01f);
  EXPECT_EQ(c.task(), "Caset");
  EXPECT_EQ(c.gm->playerSavePosition, kUnsaved);

  c.waitMessage(0.5f);
  EXPECT_TRUE(c.free());
  EXPECT_FALSE(c.caset->isPlaying);
  EXPECT_EQ(c.task(), "Hide");
  EXPECT_EQ(c.rig.playing("voice Hide"), 1);
  // The checkpoint is where the message held the player.
  EXPECT_NEAR(c.gm->playerSavePosition.x, 3.0f, 0.01f);
  EXPECT_NEAR(c.gm->playerSavePosition.z, z, 0.01f);
  c.rig.step(20);
  EXPECT_GT(c.playerZ(), z + 0.5f) << "released: the held key walks again";
  EXPECT_FALSE(c.ambient->playing()) << "the ambient sound stays silent after a playback";
}

// Outside the task the message just plays; and the task is checked again at
// the end, so leaving "Caset" during the message completes nothing.
TEST(CasetTest, OutsideItsTaskOnlyPlaysTheMessage) {
  struct Case {
    const char* name;
    bool startInTask;
    bool heldDuring;
  };
  for (const Case& k : {Case{"never the task", false, false}, Case{"task left during the message", true, true}}) {
    SCOPED_TRACE(k.name);
    CasetRig c;
    if (!k.startInTask) c.rig.tasks->CompleteTask("Caset");
    c.caset->PlayCaset();
    EXPECT_EQ(c.mover->enabled(), !k.heldDuring);
    EXPECT_EQ(c.director->isPlaying(), k.heldDuring);
    if (k.startInTask) c.rig.tasks->CompleteTask("Caset");  // the story moves on meanwhile
    const std::string during = c.task();
    c.waitMessage();
    EXPECT_FALSE(c.caset->isPlaying);
    EXPECT_TRUE(c.free());
    EXPECT_EQ(c.task(), during) << "nothing completed";
    EXPECT_EQ(c.rig.playing("voice Hide"), 0);
    EXPECT_EQ(c.gm->playerSavePosition, kUnsaved);
  }
}

// The game manager's full reset restores every interactable. A playback under
// way ends there: the old sequence must not complete "Caset" of the new
// play-through, nor cut a new playback short.
TEST(CasetTest, RestartDuringPlaybackEndsIt) {
  CasetRig c;
  c.caset->PlayCaset();
  c.waitMessage(0.5f);
  c.caset->LoadInitialSavedState();
  EXPECT_FALSE(c.caset->isPlaying);
  EXPECT_FALSE(c.message->playing());
  EXPECT_FLOAT_EQ(c.message->playbackTime(), 0.0f);
  EXPECT_TRUE(c.ambient->playing());
  EXPECT_TRUE(c.free()) << "the player is let go at once";
  EXPECT_FALSE(c.director->isPlaying());

  // The new play-through reaches the cassette again before the old wait ends.
  c.rig.step(10);
  c.caset->PlayCaset();
  c.waitMessage(0.6f);  // past the old playback's end
  EXPECT_EQ(c.task(), "Caset");
  EXPECT_TRUE(c.caset->isPlaying);
  EXPECT_FALSE(c.free()) << "the new playback still holds the player";
  EXPECT_EQ(c.gm->playerSavePosition, kUnsaved);
  c.waitMessage(0.5f);
  EXPECT_EQ(c.task(), "Hide");
  EXPECT_TRUE(c.free());
}
