/*
 * Drives doors, drawers, a chest, a generic usable object and simple scenery through WorldRig, by
 * direct calls and by the player's key and on-screen button. A test wires its objects, calls
 * endBuild, ticks so that the ray finds the target, presses, then steps enough 1/60 s frames for
 * the motion to finish. Results are read from the objects' fields, their transforms, the log and
 * the clips playing in the sound pool. Event wiring goes through callOn, which looks operations up
 * by name in the type registry, so Probe has to be registered there as well.
 */
#include <gtest/gtest.h>

#include "engine/physics/CharacterController.h"
#include "engine/physics/RigidBody.h"
#include "game/world/Chest.h"
#include "game/world/Door.h"
#include "game/world/Drawer.h"
#include "game/world/InteractableObject.h"
#include "game/world/MainKey.h"
#include "game/world/ObjectCollisionHandler.h"
#include "game/world/Rotate.h"
#include "tests/game/world/WorldRig.h"

using namespace hush;
using namespace world_testing;

namespace {

// Counts how often an event reached it, so a test can tell one call from none or two.
class Probe : public Component {
 public:
  int count = 0;
  void Bump() { ++count; }
};

// Builds an event entry as a level would store one. The result of find is used unchecked, so the
// type must already be registered under exactly this name.
reflect::EventCall callOn(Object& target, const char* type, const char* op) {
  reflect::EventCall call;
  call.target = Ref<Object>(&target);
  call.operation = reflect::TypeRegistry::global().find(type)->findOperation(op);
  call.label = op;
  return call;
}

// A door as the testbed places one: a hinge turned shut, the leaf (with the
// Door, its collider and outline) under it, its onInteract swinging it.
struct DoorRig {
  // Declared first because the hinge's initialiser below creates its object in this rig's world.
  WorldRig rig;
  SceneObject& hinge = rig.world.createObject("Hinge");
  Door* door = nullptr;

  DoorRig() {
    hinge.transform().setPosition({0, 0, 1.5f});
    hinge.transform().setLocalEulerAngles({0, -90, 0});
    door = &rig.place<Door>("Door", 1.0f);
    door->object().setParent(&hinge, true);
    door->doorPivot = &hinge;
    door->OpenDoorClip = tone("door", 1.0f);
    // A press on the prompt arrives at RotateDoor through this event, while the tests also call
    // RotateDoor directly, as other code would.
    door->onInteract.add(callOn(*door, "Door", "RotateDoor"));
    rig.endBuild();
  }
  // Degrees between the hinge's turn and the given Euler angles.
  float offFrom(const Vec3& euler) const {
    // Takes the rotation left over between the two and measures its angle, so the result does not
    // depend on how Euler angles are split. A shut door at -90 gives 0 against {0, -90, 0} and 90
    // against {0, 0, 0}.
    return glm::degrees(glm::angle(hinge.transform().localRotation() * glm::inverse(math::euler(euler))));
  }
  int swings(bool open) const {
    // Counts finished swings by their log line, so the text must match the door's message exactly.
    return rig.logged(std::string("Door animation complete. IsOpen: ") + (open ? "True" : "False"));
  }
};

}  // namespace

HUSH_REGISTER_TYPES(registerWorldObjectsTestProbe) {
  registry.component<Probe>("TestWorldProbe").op("Bump", &Probe::Bump);
}

TEST(DoorTest, SwingsOpenAndShutIgnoringCallsWhileMoving) {
  DoorRig d;
  d.door->RotateDoor();
  EXPECT_TRUE(d.door->isMoving);
  EXPECT_EQ(d.rig.playing("door"), 1);
  d.rig.step(30);
  d.door->RotateDoor();  // mid-swing: ignored
  EXPECT_FALSE(d.door->isOpen) << "flips only when the swing ends";
  // 30 + 40 = 70 frames, about 1.17 s, which is past the end of the swing.
  d.rig.step(40);
  EXPECT_TRUE(d.door->isOpen);
  EXPECT_FALSE(d.door->isMoving);
  EXPECT_LT(d.offFrom({0, 0, 0}), 0.5f);
  EXPECT_EQ(d.swings(true), 1);
  d.door->RotateDoor();
  d.rig.step(70);
  EXPECT_FALSE(d.door->isOpen);
  EXPECT_LT(d.offFrom({0, -90, 0}), 0.5f);
  EXPECT_EQ(d.swings(false), 1);
}

TEST(DoorTest, ALockedDoorSaysSoToThePlayerAndToTheEnemy) {
  DoorRig d;
  d.door->SetLocked(true);
  d.rig.tick();
  ASSERT_TRUE(d.door->IsInteractable);
  d.rig.pressPrompt();   // the player, through onInteract
  d.door->RotateDoor();  // the enemy walking into it
  // Both voice lines count because each clip lasts 2 s and only a few frames have passed since the
  // first.
  EXPECT_EQ(d.rig.playing("voice lockedDoor"), 2);
  d.rig.step(70);
  EXPECT_FALSE(d.door->isOpen);
  EXPECT_LT(d.offFrom({0, -90, 0}), 0.5f);
}

TEST(DoorTest, DuringTheDoorTaskTheFirstUseWithdrawsTheDoorUntilARestart) {
  DoorRig d;
  // The rig lists the tasks as Player, then door, so completing the first makes the door task
  // current.
  d.rig.tasks->CompleteTask("Player");
  ASSERT_EQ(d.rig.tasks->currentKey(), "door");
  d.rig.tick();
  d.rig.pressE();
  EXPECT_FALSE(d.door->IsInteractionActive);
  EXPECT_EQ(d.rig.playing("door"), 2) << "the 2D task sound and the swing's own";
  d.rig.step(70);
  d.door->DeactivateInteraction();
  d.rig.tick();
  EXPECT_FALSE(d.door->IsInteractable) << "not offered again";
  d.door->LoadInitialSavedState();
  EXPECT_TRUE(d.door->IsInteractionActive);
}

TEST(DoorTest, ResetDuringASwingLeavesTheDoorShut) {
  DoorRig d;
  d.door->RotateDoor();
  d.rig.step(20);
  d.door->ResetDoor();
  // Must clear at once: a door still marked as moving would ignore the RotateDoor call further
  // down.
  EXPECT_FALSE(d.door->isMoving);
  // 90 frames outlast a whole swing, so a tween that survived the reset would have moved the door
  // and logged its end by now.
  d.rig.step(90);
  EXPECT_FALSE(d.door->isOpen);
  EXPECT_LT(d.offFrom({0, -90, 0}), 0.5f);
  EXPECT_EQ(d.swings(true), 0);
  d.door->RotateDoor();  // and it opens again
  d.rig.step(70);
  EXPECT_TRUE(d.door->isOpen);
}

TEST(DrawerTest, SlidesOutAndInOncePerPressOfTheKeyOrTheButton) {
  WorldRig rig;
  Drawer& drawer = rig.place<Drawer>("Drawer", 1.0f);
  drawer.distance = 0.4f;
  // Half a second is 30 frames, so the 40-frame steps below run past the end of a slide, while the
  // two presses, 4 frames together, fall inside it.
  drawer.duration = 0.5f;
  drawer.openClip = tone("drawer out", 1.0f);
  drawer.closeClip = tone("drawer in", 1.0f);
  rig.endBuild();
  rig.tick();
  ASSERT_TRUE(drawer.IsInteractable);
  const float shut = drawer.initialDistance;
  rig.pressE();
  rig.pressPrompt();  // while sliding: ignored
  EXPECT_EQ(rig.playing("drawer out"), 1);
  EXPECT_EQ(rig.playing("drawer in"), 0);
  rig.step(40);
  EXPECT_TRUE(drawer.slided);
  // The box is 1 wide, so after moving 0.4 along X it still covers the ray at x = 0 and can be
  // pressed again.
  EXPECT_NEAR(drawer.object().transform().localPosition().x, shut + 0.4f, 1e-4f);
  rig.pressPrompt();
  EXPECT_EQ(rig.playing("drawer in"), 1);
  rig.step(40);
  EXPECT_FALSE(drawer.slided);
  EXPECT_NEAR(drawer.object().transform().localPosition().x, shut, 1e-4f);

  // A restart while out, or while sliding, puts it back in; the next use slides it out.
  for (int frames : {40, 10}) {
    rig.pressE();
    // With the 2 frames of pressE, 40 lets the slide finish and 10 stops it after about 12 of its
    // 30 frames.
    rig.step(frames);
    drawer.LoadInitialSavedState();
    // Waits longer than a slide, so a tween still running after the restore would show up in the
    // position.
    rig.step(40);
    EXPECT_FALSE(drawer.slided) << frames;
    EXPECT_NEAR(drawer.object().transform().localPosition().x, shut, 1e-4f) << frames;
    rig.tick();
  }
  rig.pressE();
  rig.step(40);
  EXPECT_TRUE(drawer.slided);
  EXPECT_NEAR(drawer.object().transform().localPosition().x, shut + 0.4f, 1e-4f);
}

TEST(ChestTest, OpensOnlyWhileTheMainKeyIsCarriedAndKeepsTheKey) {
  WorldRig rig;
  Chest& chest = rig.place<Chest>("Chest", 1.0f);
  chest.openSfx = tone("chest", 1.0f);
  MainKey& key = rig.place<MainKey>("Key", 1.0f);
  key.Data = item("mainkey", "کلید");
  // Moved aside because place puts it at the same spot as the chest, where it could take the ray.
  key.object().transform().setPosition({5, 0, 0});
  rig.endBuild();
  rig.tick();
  rig.pressPrompt();
  rig.pressPrompt();
  EXPECT_EQ(rig.playing("voice FindKay"), 2);
  EXPECT_TRUE(chest.object().activeSelf());
  rig.inventory->AddItem(&key, nullptr);
  rig.tick();
  rig.pressE();
  EXPECT_FALSE(chest.object().activeSelf());
  // The sound comes from the pool, so it goes on playing although the chest itself is now
  // inactive.
  EXPECT_EQ(rig.playing("chest"), 1);
  EXPECT_TRUE(rig.inventory->IsItemExist("mainkey"));
}

TEST(InteractableObjectTest, RunsItsActionOncePerPressAndARestoreFreezesItsBody) {
  WorldRig rig;
  InteractableObject& thing = rig.place<InteractableObject>("Vase", 1.0f);
  auto& body = thing.object().addComponent<RigidBody>();
  // Without this the body would fall out of the ray before the presses.
  body.useGravity = false;
  Probe& probe = rig.world.createObject("Probe").addComponent<Probe>();
  thing.intract.add(callOn(probe, "TestWorldProbe", "Bump"));
  rig.endBuild();
  rig.tick();
  rig.pressE();
  rig.pressPrompt();
  // One from the key and one from the button.
  EXPECT_EQ(probe.count, 2);
  thing.LoadInitialSavedState();
  EXPECT_TRUE(body.isKinematic);
  thing.Toggleintract(true);
  EXPECT_TRUE(thing.IsInteractable);
}

TEST(SceneryTest, AFanSpinsAndATriggerAnswersThePlayerOnly) {
  WorldRig rig;
  SceneObject& fan = rig.world.createObject("Fan");
  fan.addComponent<Rotate>().Speed = 90.0f;
  SceneObject& zone = rig.world.createObject("Zone");
  zone.transform().setPosition({0, 0, 10});
  auto& volume = zone.addComponent<BoxCollider>();
  volume.isTrigger = true;
  volume.size = {2, 2, 2};
  auto& handler = zone.addComponent<ObjectCollisionHandler>();
  Probe& probe = rig.world.createObject("Probe").addComponent<Probe>();
  handler.onCollide.add(callOn(probe, "TestWorldProbe", "Bump"));
  SceneObject& player = rig.world.createObject("Player");
  player.setTag("Player");
  player.transform().setPosition({0, 0, 6});
  player.addComponent<CharacterController>();
  SceneObject& crate = rig.world.createObject("Crate");
  // Starts above the volume, which spans y from -1 to 1. At 9.81 m/s² a second's fall is about
  // 4.9, which brings the crate's centre to about y = 0.1, well inside.
  crate.transform().setPosition({0, 5, 10});
  crate.addComponent<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
  crate.addComponent<RigidBody>();
  rig.endBuild();

  rig.step(60);  // a second: the crate falls through the volume
  // The tolerance covers the extra frame that endBuild steps: 61 frames at 90 degrees a second
  // make 91.5.
  EXPECT_NEAR(fan.transform().localEulerAngles().y, 90.0f, 2.0f);
  EXPECT_EQ(probe.count, 0);
  // Carries the player from z = 6 to z = 10, the middle of the volume.
  player.getComponent<CharacterController>()->move({0, 0, 4});
  rig.step(3);
  // Still one after three frames inside, so the event fires on entry and not per frame.
  EXPECT_EQ(probe.count, 1);
}
