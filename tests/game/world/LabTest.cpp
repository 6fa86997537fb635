#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/GameManager.h"
#include "game/player/PlayerMovementController.h"
#include "game/world/LabBox.h"
#include "game/world/MainKey.h"
#include "game/world/Potion.h"
#include "game/world/PotionPot.h"
#include "tests/game/world/WorldRig.h"

using namespace hush;
using namespace world_testing;

namespace {

class LabProbe : public Component {
 public:
  int count = 0;
  void Bump() { ++count; }
};

}  // namespace

HUSH_REGISTER_TYPES(registerLabTestProbe) { registry.component<LabProbe>("TestLabProbe").op("Bump", &LabProbe::Bump); }

namespace {

reflect::EventList bumps(LabProbe& p) {
  reflect::EventList list;
  reflect::EventCall call;
  call.target = Ref<Object>(static_cast<Object*>(&p));
  call.operation = reflect::TypeRegistry::global().find("TestLabProbe")->findOperation("Bump");
  list.add(call);
  return list;
}

// The world rig with the lab's dialog lines and task, a game manager to take
// checkpoints with a player standing at (3, 0, -2), and three ingredients
// (red, green, blue) lying out of the view's reach until a test puts one in
// front of the camera.
struct LabRig {
  WorldRig rig;
  GameManager* gm = nullptr;
  SceneObject* player = nullptr;
  std::vector<Potion*> potions;
  LabProbe* probe = nullptr;

  LabRig() {
    for (const char* key : {"Lab", "LabEnd", "findDart"})
      rig.dialogs->dialogs.push_back({key, tone(std::string("voice ") + key), "", false, true});
    rig.tasks->tasks = {{"Player", "", {}, {}}, {"Exir", "", {}, {}}, {"After", "", {}, {}}};
    rig.tasks->currentTaskIndex = 1;
    player = &rig.world.createObject("Player");
    player->setTag("Player");
    player->transform().setPosition({3, 0, -2});
    player->addComponent<PlayerMovementController>();
    gm = &rig.world.createObject("Game").addComponent<GameManager>();
    probe = &rig.world.createObject("Probe").addComponent<LabProbe>();
    for (const char* key : {"red", "green", "blue"}) potion(key);
  }
  Potion& potion(const std::string& key) {
    Potion& p = rig.place<Potion>("Potion " + key, 1.0f);
    p.transform().setPosition({20, 0, 0});
    p.Data = item(key, key);
    potions.push_back(&p);
    return p;
  }
  // Brings the potion in front of the view and presses the prompt.
  void pickUp(Potion& p) {
    p.transform().setPosition({0, 0, 1.1f});
    rig.tick();
    ASSERT_TRUE(p.IsInteractable) << p.object().name();
    rig.pressPrompt();
  }
  bool carried(const std::string& key) const { return rig.inventory->IsItemExist(key); }
  void movePlayer(const Vec3& to) { player->transform().setPosition(to); }
  Vec3 checkpoint() const { return gm->playerSavePosition; }
};

// A lab box in the view, needing red and green, with a product and a display.
struct BoxRig : LabRig {
  LabBox* box = nullptr;
  SceneObject* product = nullptr;
  SceneObject* display = nullptr;

  BoxRig() {
    box = &rig.place<LabBox>("Lab Box", 1.6f);
    product = &rig.world.createObject("Final Product");
    display = &rig.world.createObject("Display");
    box->FinalProduct = product;
    box->Potions = {display};
    box->inputPotions = {potions[0]->Data, potions[1]->Data};
    rig.endBuild();
  }
  void carry(const std::vector<int>& which) {
    for (int i : which) rig.inventory->AddItem(potions[static_cast<std::size_t>(i)], nullptr);
  }
  void useBox() {
    rig.tick();
    ASSERT_TRUE(box->IsInteractable);
    rig.pressPrompt();
  }
  bool done() const { return product->activeSelf() && display->activeSelf(); }
};

}  // namespace

TEST(LabBoxTest, SucceedsOnlyWithEveryIngredientCarriedWhateverElseIsCarried) {
  struct Case {
    const char* name;
    std::vector<int> carried;  // 0 red, 1 green, 2 blue (not an ingredient)
    bool succeeds;
  };
  for (const Case& c : std::vector<Case>{{"nothing", {}, false},
                                         {"red only", {0}, false},
                                         {"green and blue", {1, 2}, false},
                                         {"both", {0, 1}, true},
                                         {"both and an extra", {0, 1, 2}, true}}) {
    SCOPED_TRACE(c.name);
    BoxRig b;
    EXPECT_FALSE(b.product->activeSelf()) << "hidden before the first frame's end";
    EXPECT_FALSE(b.display->activeSelf());
    b.carry(c.carried);
    b.useBox();
    EXPECT_EQ(b.box->allItemExist, c.succeeds);
    EXPECT_EQ(b.done(), c.succeeds);
    EXPECT_EQ(b.rig.playing("voice LabEnd"), c.succeeds ? 1 : 0);
    EXPECT_EQ(b.rig.playing("voice Lab"), c.succeeds ? 0 : 1);
    EXPECT_EQ(b.rig.tasks->currentKey(), c.succeeds ? "After" : "Exir");
    // Consumed on success only; what is not an ingredient stays.
    for (int i : c.carried)
      EXPECT_EQ(b.carried(b.potions[static_cast<std::size_t>(i)]->Data->Key), i == 2 || !c.succeeds);
  }
}

TEST(LabBoxTest, ABoxWithNoIngredientsSucceedsAtOnce) {
  BoxRig b;
  b.box->inputPotions.clear();
  b.useBox();
  EXPECT_TRUE(b.done());
}

TEST(LabBoxTest, SuccessRecordsTheCheckpointWhereThePlayerStands) {
  BoxRig b;
  b.carry({0, 1});
  b.movePlayer({-4, 0, 7});
  b.useBox();
  EXPECT_EQ(b.checkpoint(), Vec3(-4, 0, 7));
}

TEST(LabBoxTest, AfterSuccessOnePressRunsTheBoxOnceAndTheTaskIsNotCompletedAgain) {
  BoxRig b;
  b.carry({0, 1});
  b.useBox();
  ASSERT_TRUE(b.done());
  const int interactions = b.rig.logged("Interacted with Lab Box");
  // Still the target: the next pass activates it again; one press, one run.
  b.useBox();
  EXPECT_EQ(b.rig.logged("Interacted with Lab Box"), interactions + 1);
  EXPECT_EQ(b.rig.playing("voice Lab"), 1);
  // Looked away and back: one more run each time, and still one voice a press.
  b.rig.look(180);
  b.rig.tick();
  b.rig.look(0);
  b.useBox();
  EXPECT_EQ(b.rig.logged("Interacted with Lab Box"), interactions + 2);
  EXPECT_EQ(b.rig.playing("voice Lab"), 2);
  EXPECT_EQ(b.rig.logged("Task completed: Exir"), 1);
  EXPECT_TRUE(b.done());
}

TEST(LabBoxTest, TheRestoreReturnsToWaitingAndTheBoxIsOfferedAtTheNextPass) {
  BoxRig b;
  b.carry({0, 1});
  b.useBox();
  ASSERT_TRUE(b.done());
  b.box->LoadInitialSavedState();
  EXPECT_FALSE(b.product->activeSelf());
  EXPECT_FALSE(b.display->activeSelf());
  EXPECT_TRUE(b.box->allItemExist);
  EXPECT_FALSE(b.rig.ui->interactionPanel->activeSelf()) << "no prompt left bound over the restart";
  // The view still rests on it: the very next pass offers it, with its prompt.
  b.rig.tick();
  EXPECT_TRUE(b.box->IsInteractable);
  EXPECT_TRUE(b.rig.ui->interactionPanel->activeSelf());
  b.carry({0, 1});
  b.rig.pressPrompt();
  EXPECT_TRUE(b.done()) << "the recipe works again after a restart";
}

TEST(PotionTest, EveryUseRecordsACheckpointAndTheFinalPotionPlaysItsLine) {
  LabRig l;
  Potion& final1 = l.potion("finalpotion");
  Potion& final2 = l.potion("finalpotion");
  final1.onPickedUp = bumps(*l.probe);
  final2.onPickedUp = bumps(*l.probe);
  l.rig.endBuild();

  l.movePlayer({1, 0, 1});
  l.pickUp(*l.potions[0]);
  EXPECT_TRUE(l.carried("red"));
  EXPECT_EQ(l.checkpoint(), Vec3(1, 0, 1));
  EXPECT_EQ(l.rig.playing("voice findDart"), 0);

  l.movePlayer({2, 0, 2});
  l.pickUp(final1);
  EXPECT_TRUE(l.carried("finalpotion"));
  EXPECT_FALSE(final1.object().activeSelf());
  EXPECT_EQ(l.checkpoint(), Vec3(2, 0, 2));
  EXPECT_EQ(l.rig.playing("voice findDart"), 1);
  EXPECT_EQ(l.probe->count, 1);

  // A second potion of a carried key stays in the world, yet still checkpoints
  // and still plays the line; its list does not run.
  l.movePlayer({5, 0, 5});
  l.pickUp(final2);
  EXPECT_TRUE(final2.object().activeSelf());
  EXPECT_EQ(l.checkpoint(), Vec3(5, 0, 5));
  EXPECT_EQ(l.rig.playing("voice findDart"), 2);
  EXPECT_EQ(l.probe->count, 1);
}

TEST(PotionTest, TheEKeyPicksUpAsTheButtonDoesOncePerPress) {
  LabRig l;
  Potion& last = l.potion("finalpotion");
  last.onPickedUp = bumps(*l.probe);
  l.rig.endBuild();
  last.transform().setPosition({0, 0, 1.1f});
  l.rig.tick();
  l.movePlayer({-1, 0, 4});
  l.rig.pressE();
  EXPECT_TRUE(l.carried("finalpotion"));
  EXPECT_EQ(l.probe->count, 1);
  EXPECT_EQ(l.checkpoint(), Vec3(-1, 0, 4));
  EXPECT_EQ(l.rig.logged("Interacted with Potion finalpotion"), 1);
}

namespace {

// A pot in the view wanting red, then green, then blue; its success potion
// a hidden template, placed under a shelf.
struct PotRig : LabRig {
  PotionPot* pot = nullptr;
  MainKey* tmpl = nullptr;
  SceneObject* shelf = nullptr;

  PotRig() {
    pot = &rig.place<PotionPot>("Pot", 1.6f);
    pot->potionOrder = {potions[0]->Data, potions[1]->Data, potions[2]->Data};
    tmpl = &rig.place<MainKey>("Mixed Potion", 20.0f);
    tmpl->Data = item("mixed", "mixed");
    tmpl->object().setActive(false);
    pot->successPotion = Ref<InventoryItem>(tmpl);
    shelf = &rig.world.createObject("Shelf");
    shelf->transform().setPosition({0, 1, 5});
    pot->successPotionPosition = shelf;
    pot->onComplate = bumps(*probe);
    rig.endBuild();
  }
  // Picks the ingredients up in this order (indices into potions).
  void pickUpInOrder(const std::vector<int>& order) {
    for (int i : order) {
      pickUp(*potions[static_cast<std::size_t>(i)]);
      rig.step();
    }
  }
  void usePot() {
    rig.tick();
    ASSERT_TRUE(pot->IsInteractable);
    rig.pressPrompt();
  }
};

}  // namespace

TEST(PotionPotTest, TakesTheCarriedIngredientsInPickUpOrder) {
  struct Case {
    const char* name;
    std::vector<int> order;
    bool succeeds;
    bool wrongOrder;
  };
  for (const Case& c : std::vector<Case>{{"right order", {0, 1, 2}, true, false},
                                         {"wrong order", {1, 0, 2}, false, true},
                                         {"one missing", {0, 1}, false, false}}) {
    SCOPED_TRACE(c.name);
    PotRig p;
    p.pickUpInOrder(c.order);
    p.usePot();
    EXPECT_EQ(p.probe->count, c.succeeds ? 1 : 0);
    EXPECT_EQ(p.shelf->childCount(), c.succeeds ? 1u : 0u);
    EXPECT_EQ(p.rig.logged("Potions are not in the right order!"), c.wrongOrder ? 1 : 0);
    if (c.wrongOrder) {
      EXPECT_TRUE(p.pot->potionKeys.empty());
    }
  }
}

TEST(PotionPotTest, TheCopyStandsOnThePositionOnceAndARestartRemovesIt) {
  PotRig p;
  // An extra carried item that the recipe does not name does not matter.
  MainKey& spare = p.rig.place<MainKey>("Spare", 20.0f);
  spare.Data = item("spare", "spare");
  p.rig.inventory->AddItem(&spare, nullptr);
  p.pickUpInOrder({0, 1, 2});
  p.usePot();
  ASSERT_EQ(p.shelf->childCount(), 1u);
  SceneObject* copy = p.shelf->child(0);
  EXPECT_TRUE(copy->activeSelf());
  EXPECT_EQ(copy->transform().position(), Vec3(0, 1, 5));
  EXPECT_FALSE(p.tmpl->object().activeSelf()) << "the template stays hidden";
  p.usePot();
  EXPECT_EQ(p.shelf->childCount(), 1u) << "done once per play-through";
  EXPECT_EQ(p.probe->count, 1);

  p.pot->LoadInitialSavedState();
  p.rig.step();
  EXPECT_EQ(p.shelf->childCount(), 0u);
  EXPECT_TRUE(p.pot->potionKeys.empty());
}
