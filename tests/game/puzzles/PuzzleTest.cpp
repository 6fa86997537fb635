/*
 * Solves a wheel lock and a tile grid by pressing their buttons, and checks when each counts as
 * solved. Each puzzle has a rig that builds its panel inside a WorldRig, with a Probe in the
 * puzzle's event list that counts how often the list runs. Tests tap, let frames pass for the
 * presses and tweens, then compare the puzzle's state with the probe's count. The count separates
 * solving once from solving on each matching tap, and shows that a restart makes the puzzle
 * solvable again.
 */
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/UiImage.h"
#include "game/puzzles/KidKeySystem.h"
#include "game/puzzles/LockSystem.h"
#include "game/world/Battery.h"
#include "tests/game/world/WorldRig.h"

using namespace hush;
using namespace world_testing;

namespace {

// Event lists call operations by registered name, not C++ functions, so counting their runs takes
// a registered component with an operation of its own.
class Probe : public Component {
 public:
  int count = 0;
  void Bump() { ++count; }
};

// Builds the call that an event list stores: the probe as target and its Bump operation. Both
// lookups are used unchecked, so the type and operation names must match the registration further
// down.
reflect::EventCall bumpOf(Probe& p) {
  reflect::EventCall call;
  call.target = Ref<Object>(static_cast<Object*>(&p));
  call.operation = reflect::TypeRegistry::global().find("TestPuzzleProbe")->findOperation("Bump");
  return call;
}

// Each face is a separate image, so comparing pointers tells which face a wheel shows although the
// images are all empty.
std::vector<std::shared_ptr<Image>> faces(int n) {
  std::vector<std::shared_ptr<Image>> out;
  for (int i = 0; i < n; ++i) out.push_back(std::make_shared<Image>());
  return out;
}

// The lock panel: a title, then the wheels' row, each wheel an image and a button.
struct LockRig {
  WorldRig rig;
  LockSystem* lock = nullptr;
  Probe* probe = nullptr;
  std::vector<ui::Button*> wheels;

  LockRig(int wheelCount, int faceCount, const std::string& password) {
    SceneObject& panel = rig.world.createObject("Lock", rig.canvas);
    panel.addComponent<ui::RectTransform>();
    rig.world.createObject("Title", &panel).addComponent<ui::RectTransform>();
    SceneObject& row = rig.world.createObject("Wheels", &panel);
    row.addComponent<ui::RectTransform>();
    for (int i = 0; i < wheelCount; ++i) {
      SceneObject& w = rig.world.createObject("Wheel " + std::to_string(i), &row);
      w.addComponent<ui::RectTransform>();
      w.addComponent<ui::UiImage>();
      wheels.push_back(&w.addComponent<ui::Button>());
    }
    // Added once the wheels exist and given its password, faces and list before endBuild, so the
    // lock has all it needs when the world starts.
    lock = &panel.addComponent<LockSystem>();
    lock->password = password;
    lock->sprites = faces(faceCount);
    lock->tapSFX = tone("tap", 0.2f);
    probe = &rig.world.createObject("Probe").addComponent<Probe>();
    lock->onCorrectPassword.add(bumpOf(*probe));
    rig.endBuild();
  }
  // One frame after each press lets the lock handle taps one by one; the frame at the end follows
  // the last of them.
  void tap(int wheel, int times = 1) {
    for (int i = 0; i < times; ++i) {
      wheels[static_cast<std::size_t>(wheel)]->press();
      rig.step();
    }
    rig.step();
  }
  std::shared_ptr<Image> face(int wheel) const {
    return wheels[static_cast<std::size_t>(wheel)]->object().getComponent<ui::UiImage>()->sprite;
  }
};

}  // namespace

// Stands outside the unnamed namespace but registers the Probe declared in it. The strings are the
// ones bumpOf() looks up.
HUSH_REGISTER_TYPES(registerPuzzleTestProbe) { registry.component<Probe>("TestPuzzleProbe").op("Bump", &Probe::Bump); }

TEST(LockSystemTest, WheelsWrapRoundAndTheCodeOpensTheLockOnce) {
  LockRig l(4, 10, "1030");
  EXPECT_EQ(l.lock->typedPassword, "0000") << "compared only after a tap";
  EXPECT_EQ(l.face(2), l.lock->sprites[0]);
  l.tap(0);
  // Wheel 0 goes to 1, then wheel 2 to 3. The codes on the way, 1000, 1010 and 1020, do not match,
  // so the list runs on the last tap alone.
  l.tap(2, 3);
  EXPECT_EQ(l.lock->typedPassword, "1030");
  EXPECT_EQ(l.probe->count, 1);
  EXPECT_TRUE(l.lock->correctPassword);
  EXPECT_EQ(l.rig.logged("Correct password by user!"), 1);
  EXPECT_EQ(l.face(2), l.lock->sprites[3]);

  // Ten faces bring wheel 1 from 0 through 9 back to 0, so the text passes 1130 to 1930 and
  // matches once more. Being solved already, the lock must not run its list again.
  l.tap(1, 10);  // a full turn of wheel 1: the code again, the list not again
  EXPECT_EQ(l.lock->typedPassword, "1030");
  EXPECT_EQ(l.probe->count, 1);
  EXPECT_EQ(l.face(1), l.lock->sprites[0]);
  l.rig.step(30);
  EXPECT_NEAR(l.wheels[1]->transform().localScale().x, 1.0f, 1e-4f) << "every tap's shrink ends back at full size";
}

TEST(LockSystemTest, FacesFromTenOnGiveTwoDigitsAndAllZeroNeedsAFullTurn) {
  {
    // Faces are joined as numbers: wheel 0 on 11 and wheel 1 on 0 read "11" + "0" = "110", three
    // characters from two wheels.
    LockRig l(2, 12, "110");
    l.tap(0, 11);
    EXPECT_EQ(l.lock->typedPassword, "110");
    EXPECT_EQ(l.probe->count, 1);
  }
  // The code already matches the starting faces, yet nothing is solved until a tap compares it.
  // Three faces take wheel 1 through 01 and 02 back to 00.
  LockRig zero(2, 3, "00");
  zero.tap(1, 3);
  EXPECT_EQ(zero.lock->typedPassword, "00");
  EXPECT_EQ(zero.probe->count, 1);
}

TEST(LockSystemTest, ARestartLeavesItUnsolvedOnTheFirstFacesAndSolvableAgain) {
  LockRig l(4, 10, "1000");
  l.tap(0);
  ASSERT_TRUE(l.lock->correctPassword);
  l.lock->LoadInitialSavedState();
  EXPECT_FALSE(l.lock->correctPassword);
  EXPECT_EQ(l.lock->typedPassword, "0000");
  for (int w = 0; w < 4; ++w) EXPECT_EQ(l.face(w), l.lock->sprites[0]);
  // Wheel 0 is back on face 0, so one tap gives 1000 again; the count of 2 shows that the list
  // runs anew after a restart.
  l.tap(0);
  EXPECT_EQ(l.probe->count, 2);
}

namespace {

// The key grid device: its powered light (child 0), a panel with a 3x3 grid
// of cells each holding a tile, and the battery lying elsewhere.
struct GridRig {
  WorldRig rig;
  KidKeySystem* grid = nullptr;
  Battery* battery = nullptr;
  SceneObject* light = nullptr;
  SceneObject* panel = nullptr;
  Probe* probe = nullptr;
  std::vector<ui::Button*> tiles;

  explicit GridRig(const std::string& target) {
    grid = &rig.place<KidKeySystem>("Grid Device", 1.0f);
    light = &rig.world.createObject("Power Light", &grid->object());
    panel = &rig.world.createObject("Grid Panel", rig.canvas);
    panel->addComponent<ui::RectTransform>();
    // The panel starts hidden, and tests about the tiles leave it so: they press the buttons
    // directly without powering the device first.
    panel->setActive(false);
    SceneObject& content = rig.world.createObject("Content", panel);
    content.addComponent<ui::RectTransform>();
    for (int i = 0; i < 9; ++i) {
      SceneObject& cell = rig.world.createObject("Cell " + std::to_string(i), &content);
      cell.addComponent<ui::RectTransform>();
      SceneObject& tile = rig.world.createObject("Tile", &cell);
      tile.addComponent<ui::RectTransform>();
      tile.addComponent<ui::UiImage>();
      tiles.push_back(&tile.addComponent<ui::Button>());
    }
    // The cells are found through this object, so it is set after all nine exist; a tile's number
    // is its cell's place in the row of creation, 0 to 8.
    grid->content = &content;
    grid->kidPanel = panel;
    grid->targetIndices = target;
    grid->tapSFX = tone("tile", 0.2f);
    grid->batteryInSFX = tone("battery in", 0.5f);
    probe = &rig.world.createObject("Probe").addComponent<Probe>();
    grid->solvedEvent.add(bumpOf(*probe));
    battery = &rig.place<Battery>("Battery", 1.0f);
    battery->Data = item("Battery", "باتری");
    battery->object().transform().setPosition({5, 0, 0});
    rig.endBuild();
    rig.step(120);  // the grid's set-up shows every tile
  }
  ui::UiImage& tile(int i) const { return *tiles[static_cast<std::size_t>(i)]->object().getComponent<ui::UiImage>(); }
  // Presses the cells one frame apart, so their order is kept, then waits 40 frames for the colour
  // and scale tweens. A cell pressed twice is selected and deselected again.
  void tap(std::initializer_list<int> cells) {
    for (int c : cells) {
      tiles[static_cast<std::size_t>(c)]->press();
      rig.step();
    }
    rig.step(40);
  }
  // Makes the device the current interaction and presses E on it, without walking the player up to
  // it.
  void use() {
    grid->ActivateInteraction();
    rig.pressE();
  }
};

}  // namespace

TEST(KidKeySystemTest, TheBatteryPowersTheDeviceForGoodAndOpensThePanel) {
  GridRig g("0-4-8-2");
  EXPECT_FALSE(g.light->activeSelf());
  for (int i = 0; i < 9; ++i) {
    EXPECT_NEAR(g.tile(i).color.a, 0.2f, 1e-4f) << "shown faint";
    EXPECT_NEAR(g.tile(i).transform().localScale().x, 1.0f, 1e-4f);
  }
  // Without the battery each use plays the voice line again and changes nothing: no light, no
  // panel.
  g.use();
  g.use();
  EXPECT_EQ(g.rig.playing("voice Battery"), 2);
  EXPECT_EQ(g.rig.playing("battery in"), 0);
  EXPECT_FALSE(g.panel->activeSelf());
  // Put straight into the inventory with no callback, so the test does not depend on picking it
  // up.
  g.rig.inventory->AddItem(g.battery, nullptr);
  g.use();
  EXPECT_EQ(g.rig.playing("battery in"), 1);
  EXPECT_TRUE(g.light->activeSelf());
  EXPECT_TRUE(g.panel->activeSelf());
  EXPECT_FALSE(g.rig.inventory->IsItemExist("Battery")) << "used up";
  // Closed by hand so that the next use has to open it again, now with the battery gone from the
  // inventory.
  g.panel->setActive(false);
  g.use();
  EXPECT_TRUE(g.panel->activeSelf()) << "powered without the battery";
  EXPECT_EQ(g.rig.playing("battery in"), 1) << "only the battery going in sounds";
}

TEST(KidKeySystemTest, FourTilesCoveringTheTargetsSolveItInAnyOrder) {
  GridRig g("0-4-8-2");
  g.tap({0, 4, 8, 1});  // one wrong
  EXPECT_FALSE(g.grid->completed);
  // Cells 0, 4, 8, 1 and 2 include every target, but the selection is compared at exactly four
  // tiles, so five solve nothing.
  g.tap({2});  // a fifth: no check
  EXPECT_FALSE(g.grid->completed);
  EXPECT_NEAR(g.tile(2).color.a, 1.0f, 1e-4f) << "selected tiles turn opaque";
  // Taking 1 away leaves 0, 4, 8 and 2. A deselecting tap is checked like any other and solves the
  // grid here.
  g.tap({1});  // deselected: the four targets remain
  EXPECT_NEAR(g.tile(1).color.a, 0.2f, 1e-4f);
  EXPECT_TRUE(g.grid->completed);
  EXPECT_FALSE(g.grid->IsInteractionActive);
  EXPECT_EQ(g.rig.logged("All target indices matched!"), 1);
}

TEST(KidKeySystemTest, UnparsablePiecesAreSkippedAndFewerTargetsSolveWithAnyOthers) {
  // Split at the dashes this gives "3", "x", "", "5" and "". The letter and the empty pieces are
  // dropped, leaving 3 and 5.
  GridRig g("3-x--5-");
  EXPECT_EQ(g.grid->targetSet, (std::set<int>{3, 5}));
  // Four tiles are still needed; 7 and 0 merely fill up the number, since both targets are among
  // the four.
  g.tap({7, 3, 0, 5});
  EXPECT_TRUE(g.grid->completed);
}

TEST(KidKeySystemTest, CompletionTurnsTheTilesGreenInOrderHidesTheGridAndRunsItsListOnce) {
  GridRig g("0-1-2-3");
  // Pressed without tap(), whose 40 frames of waiting after the last press would run past the
  // start of the green tweens that this test watches.
  for (int c : {2, 0, 3}) {
    g.tiles[static_cast<std::size_t>(c)]->press();
    g.rig.step();
  }
  g.rig.step(40);
  g.tiles[1]->press();
  g.rig.step(2);  // the last tap lands; the first green starts
  // A tile starts with full red, so red below a half means its tween to green is more than half
  // done.
  auto green = [&](int c) { return g.tile(c).color.r < 0.5f; };
  std::vector<int> order;
  for (int frame = 0; frame < 90 && order.size() < 4; ++frame) {
    // Cells are looked at in number order, so two turning green in the same frame would be listed
    // by number. The expected 2, 0, 3, 1 therefore also needs them to turn one after another.
    for (int c : {0, 1, 2, 3})
      if (green(c) && std::find(order.begin(), order.end(), c) == order.end()) order.push_back(c);
    g.rig.step();
  }
  EXPECT_EQ(order, (std::vector<int>{2, 0, 3, 1})) << "in the order they were selected";
  g.rig.step(120);
  EXPECT_EQ(g.probe->count, 1);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(g.tile(i).transform().localScale().x, 0.0f, 1e-4f) << "hidden " << i;
  // The first tap deselects cell 1 and the second selects it again, which restores the solving set
  // of four; the finished grid must not run its list a second time.
  g.tap({1, 1});  // taps still land but never solve again
  g.rig.step(120);
  EXPECT_EQ(g.probe->count, 1);
  g.use();
  EXPECT_EQ(g.rig.logged("Interacted with Grid Device"), 0) << "no longer offered";
}

TEST(KidKeySystemTest, ARestartAfterSolvingLeavesItUnpoweredFaintAndSolvableAgain) {
  GridRig g("0-1-2-3");
  g.rig.inventory->AddItem(g.battery, nullptr);
  g.use();
  g.tap({0, 1, 2, 3});
  g.rig.step(120);
  ASSERT_TRUE(g.grid->completed);

  // Resets the battery along with the grid: it was used up, and has to lie in the world again for
  // the second round.
  for (Interactable* i : g.rig.world.findComponents<Interactable>(true)) i->LoadInitialSavedState();
  g.rig.inventory->ResetInventory();
  EXPECT_FALSE(g.grid->isActive);
  EXPECT_FALSE(g.grid->completed);
  EXPECT_TRUE(g.grid->IsInteractionActive);
  EXPECT_FALSE(g.light->activeSelf());
  EXPECT_FALSE(g.panel->activeSelf());
  EXPECT_TRUE(g.grid->Selected.empty());
  // The state is reset at once, but colour and size take some frames to return from green and
  // hidden.
  g.rig.step(60);
  for (int i = 0; i < 9; ++i) {
    EXPECT_NEAR(g.tile(i).color.a, 0.2f, 1e-4f) << i;
    EXPECT_NEAR(g.tile(i).color.r, 1.0f, 1e-4f) << i;
    EXPECT_NEAR(g.tile(i).transform().localScale().x, 1.0f, 1e-4f) << i;
  }
  ASSERT_TRUE(g.battery->object().activeSelf());
  g.rig.inventory->AddItem(g.battery, nullptr);
  g.use();
  EXPECT_TRUE(g.panel->activeSelf());
  // The reverse order of the first round. The probe is not reset by the restart, so the second
  // solving brings its count to 2.
  g.tap({3, 2, 1, 0});
  EXPECT_TRUE(g.grid->completed);
  g.rig.step(120);
  EXPECT_EQ(g.probe->count, 2);
}
