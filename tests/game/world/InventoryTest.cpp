/*
 * Follows pick-ups from the press or direct AddItem call that takes them into the inventory, and
 * on to removal, restart or a slot dragged out of its bag. Entries are looked up by item key,
 * while the object's visibility is checked separately: adding hides the object, but removing the
 * entry does not show it again. Log lines, pickup sounds and a small counting component reveal an
 * action that ran twice or should not have run. Further tests cover riding a moving platform and
 * the flashlight's two input routes.
 */
#include <gtest/gtest.h>

#include "engine/physics/RigidBody.h"
#include "engine/render/Light.h"
#include "engine/ui/UiImage.h"
#include "game/world/Battery.h"
#include "game/world/FlashLight.h"
#include "game/world/InventoryItemGui.h"
#include "game/world/MainKey.h"
#include "tests/game/world/WorldRig.h"

using namespace hush;
using namespace world_testing;

namespace {

class Counter : public Component {
 public:
  int count = 0;
  void Bump() { ++count; }
};

}  // namespace

HUSH_REGISTER_TYPES(registerInventoryTestCounter) {
  registry.component<Counter>("TestInventoryCounter").op("Bump", &Counter::Bump);
}

namespace {

// Builds an event list with one call that bumps this counter. The type and operation are found by
// their registered names, so a rename must be made both here and in the registration above.
reflect::EventList bumps(Counter& c) {
  reflect::EventList list;
  reflect::EventCall call;
  call.target = Ref<Object>(static_cast<Object*>(&c));
  call.operation = reflect::TypeRegistry::global().find("TestInventoryCounter")->findOperation("Bump");
  list.add(call);
  return list;
}

}  // namespace

TEST(InventoryTest, TheFirstOfTwoPickUpsSharingAKeyWinsAndOnlyARealAddRunsItsList) {
  WorldRig rig;
  MainKey& first = rig.place<MainKey>("Key A", 1.0f);
  MainKey& second = rig.place<MainKey>("Key B", 1.0f);
  // Sharing one key makes the second pick-up a duplicate as far as the inventory is concerned,
  // although it is a separate object.
  first.Data = second.Data = item("mainkey", "کلید");
  Counter& counter = rig.world.createObject("Counter").addComponent<Counter>();
  rig.targeting->setEnabled(false);
  rig.endBuild();

  const reflect::EventList onAdded = bumps(counter);
  rig.inventory->AddItem(&first, &onAdded);
  rig.inventory->AddItem(&second, &onAdded);
  rig.inventory->AddItem(nullptr, &onAdded);
  // Three adds, one bump: the duplicate key and the null item are both turned away before the list
  // runs.
  EXPECT_EQ(counter.count, 1);
  EXPECT_FALSE(first.object().activeSelf());
  EXPECT_TRUE(second.object().activeSelf());
  EXPECT_EQ(rig.logged("Item added to inventory: کلید"), 1);
  EXPECT_EQ(rig.playing("pickup"), 1);
  EXPECT_EQ(rig.inventory->inventory.at("mainkey").get(), &first);

  second.ActivateInteraction();
  rig.pressPrompt();  // only its log: the key is already carried
  EXPECT_TRUE(second.object().activeSelf());
  EXPECT_EQ(rig.logged("Interacted with Key B"), 1);
  EXPECT_EQ(rig.logged("Item added to inventory: کلید"), 1);

  rig.inventory->RemoveItem("mainkey");
  rig.inventory->RemoveItem("mainkey");  // absent: nothing
  EXPECT_FALSE(rig.inventory->IsItemExist("mainkey"));
  EXPECT_FALSE(first.object().activeSelf()) << "removing an entry leaves its object hidden";
}

TEST(InventoryTest, ARestartEmptiesTheInventoryAndPutsEveryPickUpBack) {
  WorldRig rig;
  Battery& battery = rig.place<Battery>("Battery", 1.0f);
  battery.Data = item("Battery", "باتری");
  MainKey& key = rig.place<MainKey>("Key", 1.0f);
  key.Data = item("mainkey", "کلید");
  // Kept off the view's axis so that the targeting pass below picks the battery; the key is later
  // activated by hand.
  key.object().transform().setPosition({2, 0, 1});
  rig.endBuild();
  rig.tick();
  ASSERT_TRUE(battery.IsInteractable);
  rig.pressPrompt();
  EXPECT_TRUE(rig.inventory->IsItemExist("Battery"));
  EXPECT_FALSE(battery.object().activeSelf());
  EXPECT_FALSE(rig.ui->interactionPanel->activeSelf()) << "the prompt goes with the picked-up item";
  key.ActivateInteraction();
  rig.pressE();
  EXPECT_TRUE(rig.inventory->IsItemExist("mainkey"));

  // Carried pick-ups are hidden, so the search has to include inactive objects; otherwise neither
  // item would be restored.
  for (Interactable* i : rig.world.findComponents<Interactable>(true)) i->LoadInitialSavedState();
  rig.inventory->ResetInventory();
  EXPECT_TRUE(rig.inventory->inventory.empty());
  EXPECT_TRUE(battery.object().activeSelf());
  EXPECT_TRUE(key.object().activeSelf());
  // The position to return to is the one set before the build ended, not the one rig.place first
  // gave.
  EXPECT_NEAR(key.object().transform().position().x, 2.0f, 1e-5f);
}

TEST(InventoryTest, APickUpRidesAMovingPlatformUntilItTouchesAnythingElse) {
  WorldRig rig;
  SceneObject& platform = rig.world.createObject("Lift");
  platform.setTag("MovingPlatform");
  platform.transform().setPosition({10, 0, 0});
  platform.addComponent<BoxCollider>().size = {2, 0.2f, 2};
  // Kinematic, so neither gravity nor the landing battery moves the platform; it changes place
  // when the test sets its position.
  platform.addComponent<RigidBody>().isKinematic = true;
  SceneObject& floor = rig.world.createObject("Floor");
  floor.transform().setPosition({20, 0, 0});
  floor.addComponent<BoxCollider>().size = {4, 0.2f, 4};
  Battery& battery = rig.place<Battery>("Battery", 0.0f);
  // The battery's underside starts at 0.4 - 0.1 = 0.3 and the platform's top is at 0.1, so it has
  // to fall 0.2 before contact can make the platform its parent. The 40 steps give it time to
  // land.
  battery.object().transform().setPosition({10, 0.4f, 0});
  battery.object().getComponent<BoxCollider>()->size = {0.2f, 0.2f, 0.2f};
  battery.object().addComponent<RigidBody>();
  rig.endBuild();

  rig.step(40);
  ASSERT_EQ(battery.object().parent(), &platform);
  const Vec3 before = battery.object().transform().position();
  platform.transform().setPosition({11, 0, 0});
  rig.step();
  EXPECT_NEAR(battery.object().transform().position().x, before.x + 1.0f, 0.05f);

  // The floor spans x 18 to 22 and the moved platform 10 to 12, so the battery can land on the
  // untagged floor alone, and that contact must clear the parent.
  battery.object().transform().setPosition({20, 0.4f, 0});
  rig.step(40);
  EXPECT_EQ(battery.object().parent(), nullptr);
}

TEST(InventoryTest, TheFlashlightIsPickedUpByTheEKeyAndByTheButtonOncePerPress) {
  // A fresh world for each input route, because the first pick-up leaves the torch already
  // carried.
  for (bool byKey : {true, false}) {
    WorldRig rig;
    FlashLight& torch = rig.place<FlashLight>("Torch", 1.0f);
    torch.Data = item("flashlight", "چراغ قوه");
    rig.world.createObject("Bulb", &torch.object()).addComponent<Light>();
    rig.endBuild();
    // The light sits on a child object, so the torch has to look below itself to find it.
    EXPECT_NE(torch.light(), nullptr);
    rig.tick();
    ASSERT_TRUE(torch.IsInteractable);
    byKey ? rig.pressE() : rig.pressPrompt();
    EXPECT_TRUE(rig.inventory->IsItemExist("flashlight")) << byKey;
    // Exactly one log line and one sound show that a press is not handled twice, once as a key and
    // once as a button.
    EXPECT_EQ(rig.logged("Interacted with Torch"), 1) << byKey;
    EXPECT_EQ(rig.playing("pickup"), 1) << byKey;
  }
}

TEST(InventoryTest, ASlotDroppedOnItsParentsEdgeReturnsAndOnePixelOutsideIsRemoved) {
  for (float dropX : {500.0f, 501.0f}) {
    WorldRig rig;
    MainKey& key = rig.place<MainKey>("Key", 1.0f);
    key.Data = item("mainkey", "کلید");
    SceneObject& bag = rig.world.createObject("Bag", rig.canvas);
    auto& bagRect = bag.addComponent<ui::RectTransform>();
    bagRect.anchorMin = bagRect.anchorMax = bagRect.pivot = {0, 0};
    bagRect.anchoredPosition = {100, 100};
    // With anchors and pivot at the corner, the bag covers x 100 to 500 and y 100 to 300. A drop
    // at (500, 300) lies on its very corner and counts as inside; x 501 is one pixel out.
    bagRect.sizeDelta = {400, 200};
    SceneObject& slot = rig.world.createObject("Slot", &bag);
    auto& slotRect = slot.addComponent<ui::RectTransform>();
    slotRect.anchorMin = slotRect.anchorMax = {0, 0};
    slotRect.anchoredPosition = {50, 50};
    slotRect.sizeDelta = {60, 60};
    slot.addComponent<ui::UiImage>();
    slot.addComponent<ui::UiGroup>();
    auto& gui = slot.addComponent<InventoryItemGui>();
    gui.SetItem(&key);
    rig.endBuild();
    rig.inventory->AddItem(&key, nullptr);
    EXPECT_EQ(gui.Key, "mainkey");

    // The slot sits at (50, 50) from the bag's corner, which is (150, 150) on the canvas, so the
    // press lands on it.
    rig.input.queue(InputEvent::mouseMove({150, 150}));
    rig.input.queue(InputEvent::mouseDown(MouseButton::Left));
    rig.step();
    // A first short move starts the drag, so the dragging state and faded alpha can be checked
    // before the slot goes to the drop point.
    rig.input.queue(InputEvent::mouseMove({200, 160}));
    rig.step();
    EXPECT_TRUE(gui.isDragging);
    EXPECT_FLOAT_EQ(slot.getComponent<ui::UiGroup>()->alpha, 0.8f);
    rig.input.queue(InputEvent::mouseMove({dropX, 300}));
    rig.step();
    rig.input.queue(InputEvent::mouseUp(MouseButton::Left));
    // The extra steps leave time for the slot to settle back at its old position, scale and alpha,
    // or to be removed.
    rig.step(30);
    if (dropX == 500.0f) {
      ASSERT_TRUE(rig.world.find("/Canvas/Bag/Slot"));
      EXPECT_NEAR(slotRect.getAnchoredPosition().x, 50.0f, 1e-3f);
      EXPECT_NEAR(slot.transform().localScale().x, 1.0f, 1e-4f);
      EXPECT_FLOAT_EQ(slot.getComponent<ui::UiGroup>()->alpha, 1.0f);
    } else {
      // Looked up by path, since the slot reference may no longer point to a living object here.
      EXPECT_FALSE(rig.world.find("/Canvas/Bag/Slot"));
    }
    // Dropping the slot outside removes the slot alone; the item is still carried in both cases.
    EXPECT_TRUE(rig.inventory->IsItemExist("mainkey")) << dropX;
  }
}
