#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/level/WorldDigest.h"
#include "engine/ui/Button.h"
#include "game/core/GameManager.h"
#include "game/enemy/Agent.h"
#include "game/enemy/HidePlace.h"
#include "game/player/PlayerMovementController.h"
#include "game/text/RtlInputHandler.h"
#include "game/ui/TaskSystem.h"
#include "game/ui/UIController.h"
#include "game/world/Caset.h"
#include "game/world/Door.h"
#include "game/world/InventoryItem.h"
#include "game/world/InventorySystem.h"
#include "game/world/LabBox.h"
#include "game/world/Potion.h"
#include "tests/game/testbed/TestbedRig.h"

using namespace hush;

namespace {

// What a restart may leave different from a fresh start, and why. A record
// matches when its object path starts with `object` and its field is `field`
// (any field when empty).
struct Exception {
  const char* object;
  const char* field;
  const char* reason;
};

// Compared on the menu, before the start button is pressed again.
const Exception kOnTheMenu[] = {
    {"/Testbed/Player", "active", "the reset parks the player off behind the menu; the start cut-scene switches it on"},
    {"/Tasks", "TaskSystem.currentTaskIndex", "the reset stands at the second task, where the first start leaves it"},
    {"/HUD/Task Panel/Task Label", "UiText.text", "the line of that second task"},
    {"/", "Door.locked", "the reset locks every door; the start of play unlocks the testbed's open doors"},
};

// Compared on the menu and again once play has begun.
const Exception kAlways[] = {
    {"/Game", "GameManager.health", "the lives: a restart keeps them (a death costs none, an advert adds two)"},
    {"/Game", "GameManager.playerSavePosition", "the checkpoint: a restart keeps it for the next continue"},
    // What only measures time.
    {"/World Objects/Turntable", "", "turns for ever: its angle measures time"},
    {"/World Objects/Ceiling Fan", "rotation", "turns for ever: its angle measures time"},
    {"/World Objects/Toy", "", "rides the turntable from its first frames, so its parent and place measure time"},
    {"/World Keys", "KeyBinding[2].onPress", "names the toy by its path, which is where it rides"},
    {"/Services/Music A", "AudioSource.clip", "the endless playlist's place measures time"},
    {"/Testbed/Player/Head/Camera/Hand", "position", "the hand's sway trails the view's recent motion"},
    {"/Testbed/Player/Head/Camera/Flashlight", "position", "the flashlight sways with the hand"},
    // What is made once and kept, hidden or off, for the rest of the run.
    {"/SFX Template", "", "the sound pool's sources, made as sounds first play; the pool keeps them"},
    {"/Screens/Intro Video", "", "the intro plays once, before the first menu of the program's run"},
    {"/Screens/Item Title/Text", "UiText.text", "the title of the last thing looked at, hidden"},
    {"/Screens/Subtitle Panel/Subtitle", "UiText.text", "the last line's text, hidden with its panel"},
    {"/Screens/Subtitle Panel/Subtitle", "UiText.maxVisibleCharacters", "how far the last line had typed"},
    {"/Screens/Lose Panel/ResetGame", "UiImage.color",
     "fades in whenever the lose panel opens; hidden, it keeps the fade's place"},
    {"/Screens/Lose Panel/StartFromSave", "UiImage.color", "as the restart button beside it"},
    {"/Hunt/Hide Help", "rotation", "a help point turns to face the view while it shows and keeps its last turn"},
    {"/Hunt/Hide Help/Label", "", "a help point lays its label out the first time it shows, and keeps it"},
    {"/Lab/Lab Box/Product/Final Potion", "Outline.",
     "its creation step, run when it first appeared, set its outline up"},
    {"/Story/Glide Camera", "position",
     "off between cut-scenes, it keeps the last pose; the cut-scene sets its first key"},
    {"/Story/Glide Camera", "rotation", "as its position"},
    // An enemy switched off mid-chase: its enable step resets speed and view,
    // its patrol its facing and its animator its pose.
    {"/Hunt/Enemy", "rotation", "faces where it last walked until its patrol turns it"},
    {"/Hunt/Enemy/Figure", "position", "the pose it was switched off in, until its animator runs"},
    {"/Hunt/Enemy", "NavAgent.speed", "its enable step sets the patrol speed"},
    {"/Hunt/Enemy", "Agent.viewAngle", "its enable step sets the view again"},
    {"/Hunt/Enemy", "Agent.isHaunting", "its enable step clears it"},
    {"/Hunt/Enemy", "Agent.AttackComplate", "its enable step clears it"},
};

// A field ending in '.' stands for every field of that component.
bool matches(const Exception& e, const DigestDifference& d) {
  const std::string_view field = e.field;
  const bool fieldMatches = field.empty() || d.field == field || (field.ends_with('.') && d.field.starts_with(field));
  return d.object.starts_with(e.object) && fieldMatches;
}

// A fixed label (a right-to-left input handler's text) is written into its
// text the first time it is shown; until then the text is empty.
bool labelledWhenFirstShown(const World& world, const DigestDifference& d) {
  const SceneObject* o = world.find(d.object);
  return d.field == "UiText.text" && d.before == "\"\"" && o && o->getComponent<RtlInputHandler>();
}

// The differences no exception accounts for, one line each; an object that
// only one side has is one line.
template <std::size_t N, std::size_t M>
std::string unexplained(const World& world, const std::vector<DigestDifference>& diff, const Exception (&a)[N],
                        const Exception (&b)[M]) {
  std::string out, lastMissing;
  for (const DigestDifference& d : diff) {
    bool known = labelledWhenFirstShown(world, d);
    for (const Exception& e : a) known = known || matches(e, d);
    for (const Exception& e : b) known = known || matches(e, d);
    if (known || d.object == lastMissing) continue;
    const bool missing = d.field == "active" && (d.before == "(none)" || d.after == "(none)");
    if (missing) lastMissing = d.object;
    out += (missing ? d.object + (d.before == "(none)" ? " appeared" : " went") : d.describe()) + "\n";
  }
  return out;
}

struct Testbed : testbed::TestbedRig {
  GameManager* gm = world.findComponent<GameManager>();

  // The menu with its fades done, and the start of play with its cut-scene
  // and fades done: both after fixed times, so that what only measures time
  // is the same at both ends of a comparison.
  WorldDigest settledMenu() {
    runFor(2.0f);
    return WorldDigest::take(world);
  }
  WorldDigest pressStart() {
    world.find("/Screens/Menu/Start btn")->getComponent<ui::Button>()->press();
    runFor(7.0f);
    return WorldDigest::take(world);
  }
  // After a death, as the lose panel's restart button does it; otherwise
  // straight from play.
  void restart() {
    if (UIController::Instance().loseShown()) {
      world.find("/Screens/Lose Panel/ResetGame")->getComponent<ui::Button>()->press();
      step();
    } else {
      gm->LoadInitialGameState();
    }
    ASSERT_TRUE(gm->loading);
    runUntil([&] { return !gm->loading; }, 10.0f);
    ASSERT_FALSE(gm->loading);
  }
  template <class T>
  T& component(const char* path) {
    T* c = at(path).getComponent<T>();
    EXPECT_NE(c, nullptr) << path;
    return *c;
  }
};

struct PointOfPlay {
  const char* name;
  // A record the point of play changes, so the digest is seen to see it.
  const char* object;
  const char* field;
  std::function<void(Testbed&)> play;
};

bool changed(const std::vector<DigestDifference>& diff, const char* object, const char* field) {
  for (const DigestDifference& d : diff)
    if (d.object == object && d.field == field) return true;
  return false;
}

void pickPotions(Testbed& t) {
  for (const char* name : {"/Lab/Red Potion", "/Lab/Green Potion", "/Lab/Blue Potion"}) {
    t.placeAt(t.at(name).transform().position() + Vec3(0, 0.98f, -0.8f));
    t.component<Potion>(name).Interact();
    t.step();
  }
}

// The torch and the main key as their E key takes them (each shows its slot
// in the bag), then the three potions as the interaction button does.
void pickItems(Testbed& t) {
  for (const char* name : {"/World Objects/Torch", "/World Objects/Drawer Cabinet/Drawer/Main Key"})
    InventorySystem::Instance().AddItem(&t.component<InventoryItem>(name), nullptr);
  pickPotions(t);
}

}  // namespace

// A restart from the middle of play gives the world a fresh start gives: on
// the menu, and once the start button has begun play again.
TEST(TestbedRestartTest, FromEachPointOfPlayARestartGivesTheWorldOfAFreshStart) {
  const PointOfPlay points[] = {
      {"after picking items", "/World HUD/Bag/Torch Slot", "active", pickItems},
      {"with doors open", "/World Objects/Cupboard/Hinge/Leaf", "Door.isOpen",
       [](Testbed& t) {
         for (const char* door : {"/World Objects/Cupboard/Hinge/Leaf", "/Hunt/Corridor Door/Pivot/Leaf"})
           t.component<Door>(door).RotateDoor();
         t.runFor(1.5f);
       }},
      {"with the lab done", "/Lab/Lab Box/Product", "active",
       [](Testbed& t) {
         pickPotions(t);
         t.placeAt({2.2f, 0.98f, 20.4f});
         t.component<LabBox>("/Lab/Lab Box").Interact();
         t.step();
         t.component<Potion>("/Lab/Lab Box/Product/Final Potion").Interact();
         t.step();
       }},
      {"during the cassette's cut-scene", "/Cassette Corner/Cassette", "Caset.isPlaying",
       [](Testbed& t) {
         for (const char* done : {"Find", "door"}) TaskSystem::Instance().CompleteTask(done);
         ASSERT_EQ(TaskSystem::Instance().currentKey(), "Caset");
         t.component<Caset>("/Cassette Corner/Cassette").PlayCaset();
         t.runFor(1.0f);
         ASSERT_FALSE(t.component<PlayerMovementController>("/Testbed/Player").enabled()) << "held by the cut-scene";
       }},
      {"with the enemy chasing", "/Hunt/Enemy", "Agent.state",
       [](Testbed& t) {
         Agent* enemy = t.world.findComponent<Agent>(true);
         t.standAt(-1.0f, 11.5f);
         enemy->object().setActive(true);
         t.face({-4.0f, 1.6f, 11.5f});
         t.runUntil([&] { return enemy->chasingPlayer; }, 20.0f);
         ASSERT_TRUE(enemy->chasingPlayer);
       }},
      {"after a death", "/Hunt/Enemy", "Agent.AttackComplate",
       [](Testbed& t) {
         Agent* enemy = t.world.findComponent<Agent>(true);
         t.standAt(-1.0f, 11.5f);
         enemy->object().setActive(true);
         t.face({-4.0f, 1.6f, 11.5f});
         t.runUntil([&] { return UIController::Instance().loseShown(); }, 30.0f);
         ASSERT_TRUE(UIController::Instance().loseShown());
       }},
      {"while hidden", "/Hunt/Wardrobe", "HidePlace.isPlayerHide",
       [](Testbed& t) {
         t.standAt(-1.5f, 11.6f);
         auto& wardrobe = t.component<HidePlace>("/Hunt/Wardrobe");
         wardrobe.Interact();
         t.runFor(1.0f);
         ASSERT_TRUE(wardrobe.isPlayerHide);
       }},
  };
  for (const PointOfPlay& p : points) {
    SCOPED_TRACE(p.name);
    Testbed t;
    ASSERT_TRUE(t.gm && t.gm->initialized());
    const WorldDigest menu = t.settledMenu();
    const WorldDigest started = t.pressStart();
    p.play(t);
    EXPECT_TRUE(changed(started.differencesTo(WorldDigest::take(t.world)), p.object, p.field)) << p.field;
    t.restart();
    EXPECT_EQ(unexplained(t.world, menu.differencesTo(t.settledMenu()), kOnTheMenu, kAlways), "");
    EXPECT_EQ(unexplained(t.world, started.differencesTo(t.pressStart()), kAlways, kAlways), "");
  }
}

// The playlist plays its two loops in turn, endlessly, and a restart does not
// interrupt it.
TEST(TestbedRestartTest, ThePlaylistPlaysItsLoopsInTurnAndARestartLeavesItPlaying) {
  Testbed t;
  ASSERT_EQ(t.gm->musicSource.size(), 2u);
  const auto& music = t.component<AudioSource>("/Services/Music A");
  const float first = t.gm->musicSource[0]->length();
  t.runFor(0.2f);
  EXPECT_EQ(music.clip, t.gm->musicSource[0]);
  EXPECT_TRUE(music.playing());
  t.restart();
  t.runUntil([&] { return music.clip == t.gm->musicSource[1]; }, first + 1.0f);
  EXPECT_NEAR(t.world.time().time, 0.1 + first, 0.05);
  EXPECT_TRUE(music.playing());
}

// Play begins facing as the level does, the view the start glide ends on,
// whatever turned the player behind the menu.
TEST(TestbedRestartTest, PlayBeginsFacingAsTheLevelDoesWhateverTurnedThePlayerOnTheMenu) {
  Testbed t;
  const Quat facing = t.player->transform().rotation();
  const Quat tilt = t.camera->transform().localRotation();
  t.face({5.0f, 0.0f, 3.0f});  // down and to the right, as a pointer dragged over the menu does
  ASSERT_GT(glm::degrees(glm::angle(t.player->transform().rotation() * glm::inverse(facing))), 20.0f);
  t.pressStart();
  EXPECT_LT(glm::degrees(glm::angle(t.player->transform().rotation() * glm::inverse(facing))), 0.1f);
  EXPECT_LT(glm::degrees(glm::angle(t.camera->transform().localRotation() * glm::inverse(tilt))), 0.1f);
}
