/*
 * Drives two interactables by hand through activation, use, deactivation and restore, checking the
 * outline, the prompt and its button bindings along the way. The fixture switches targeting off,
 * so the tests decide which object is activated by calling ActivateInteraction themselves. They
 * then send a press through the rig's prompt button or the E key. The counting subclass shows
 * which object a press reached and how often.
 */
#include <gtest/gtest.h>

#include "game/text/RtlTextShaper.h"
#include "game/world/Interactable.h"
#include "tests/game/world/WorldRig.h"

using namespace hush;
using namespace world_testing;

namespace {

// Counts its uses, so a test sees which object a press reached.
class CountingInteractable : public Interactable {
 public:
  int uses = 0;
  void Interact() override {
    Interactable::Interact();
    ++uses;
  }
};

}  // namespace

HUSH_REGISTER_TYPES(registerCountingInteractable) {
  registry.component<CountingInteractable, Interactable>("TestCountingInteractable");
}

namespace {

class InteractableTest : public ::testing::Test {
 protected:
  WorldRig rig;
  // The rig must stay declared above these two: members are initialised in order, and both
  // initialisers call rig.place.
  CountingInteractable& a = rig.place<CountingInteractable>("Lamp", 1.0f);
  CountingInteractable& b = rig.place<CountingInteractable>("Radio", 1.0f);

  void SetUp() override {
    // Both objects were placed at the same distance, so b moves aside before the build ends.
    b.object().transform().setPosition({3, 0, 1});
    rig.targeting->setEnabled(false);  // these tests activate by hand
    rig.endBuild();
  }
  // A stale or doubled binding shows up here even when no press is sent.
  std::size_t bindings() const { return rig.prompt->handlerCount(); }
};

}  // namespace

TEST_F(InteractableTest, CreationTurnsTheOutlineOffAtWidthTenOrLogsThatItIsMissing) {
  ASSERT_NE(a.outlineEffect(), nullptr);
  EXPECT_FALSE(a.outlineEffect()->enabled());
  EXPECT_FLOAT_EQ(a.outlineEffect()->width, 10.0f);

  SceneObject& bare = rig.world.createObject("Bare");
  auto& plain = bare.addComponent<CountingInteractable>();
  // No step runs after the component is added, so the error has to be logged during creation
  // itself.
  EXPECT_TRUE(rig.log.contains(LogLevel::Error, "Outline component not found on Bare. Please add it."));
  plain.ActivateInteraction();  // used without a highlight
  EXPECT_TRUE(plain.IsInteractable);
}

TEST_F(InteractableTest, ActivationShowsTheTitledPromptAndBindsOncePerActivation) {
  a.Data = item("lamp", "چراغ 2");
  a.ActivateInteraction();
  // Repeating the activation must not bind a second handler; with two, the single press below
  // would raise uses to 2.
  a.ActivateInteraction();
  EXPECT_TRUE(a.outlineEffect()->enabled());
  EXPECT_TRUE(rig.ui->interactionPanel->activeSelf());
  // The expected text goes through the same shaper, so this checks that the title is shaped for
  // display, not how the shaping works.
  EXPECT_EQ(rig.title->text, RtlTextShaper::FixTextForDisplay("چراغ 2", true));
  EXPECT_EQ(bindings(), 1u);
  rig.pressPrompt();
  EXPECT_EQ(a.uses, 1);
  EXPECT_EQ(rig.logged("Interacted with Lamp"), 1);

  a.DeactivateInteraction();
  EXPECT_FALSE(a.outlineEffect()->enabled());
  EXPECT_FALSE(rig.ui->interactionPanel->activeSelf());
  EXPECT_EQ(bindings(), 0u);

  b.ActivateInteraction();  // no item data
  EXPECT_EQ(rig.title->text, RtlTextShaper::FixTextForDisplay("Interact", true));
}

TEST_F(InteractableTest, SetInteractableWithholdsOnlyTheNextActivation) {
  a.ActivateInteraction();
  a.SetInteractable(false);
  rig.pressPrompt();
  EXPECT_EQ(a.uses, 1) << "the activated target keeps working";
  a.DeactivateInteraction();
  // This activation is refused because the permission was withdrawn, and stays refused until
  // SetInteractable(true) and a further activation.
  a.ActivateInteraction();
  EXPECT_FALSE(a.IsInteractable);
  a.SetInteractable(true);
  a.ActivateInteraction();
  EXPECT_TRUE(a.IsInteractable);

  b.SetOutlineActive(true);  // not activated: stays dark
  EXPECT_FALSE(b.outlineEffect()->enabled());
  a.SetOutlineActive(false);
  EXPECT_FALSE(a.outlineEffect()->enabled());
  a.SetOutlineActive(true);
  EXPECT_TRUE(a.outlineEffect()->enabled());
}

TEST_F(InteractableTest, RestoreBringsBackPlacementParentAndVisibility) {
  SceneObject& platform = rig.world.createObject("Platform");
  platform.transform().setPosition({5, 1, 0});
  a.object().setParent(&platform, true);
  // With the platform at (5, 1, 0), this puts the object at (5.3, 1.5, 0) in the world. The
  // restore has to undo parent, offset, rotation and hiding together to get back to (0, 0, 1.1).
  a.object().transform().setLocalPosition({0.3f, 0.5f, 0});
  a.object().transform().setLocalEulerAngles({0, 45, 0});
  a.object().setActive(false);

  a.LoadInitialSavedState();
  EXPECT_EQ(a.object().parent(), nullptr);
  EXPECT_TRUE(a.object().activeSelf());
  EXPECT_NEAR(glm::distance(a.object().transform().position(), Vec3(0, 0, 1.1f)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::angle(a.object().transform().rotation()), 0.0f, 1e-3f);
}

TEST_F(InteractableTest, OnePressRunsOnlyTheCurrentTargetOnceWhateverWasLeftBound) {
  // A target restored while activated lets go of the button, whether or not
  // it may be offered.
  for (bool offered : {true, false}) {
    a.SetInteractable(true);
    a.ActivateInteraction();
    a.SetInteractable(offered);
    a.LoadInitialSavedState();
    EXPECT_FALSE(a.IsInteractable);
    EXPECT_FALSE(a.outlineEffect()->enabled());
    EXPECT_EQ(bindings(), 0u) << "offered " << offered;
  }
  // Another object's flag cleared behind its back, then activated again.
  a.SetInteractable(true);
  a.ActivateInteraction();
  // Writing the flag directly skips deactivation, so a's handler may still be bound when b and
  // then a are activated. Three activations must still leave one binding, and it must belong to a.
  a.IsInteractable = false;
  b.ActivateInteraction();
  a.ActivateInteraction();
  EXPECT_EQ(bindings(), 1u);
  rig.pressPrompt();
  EXPECT_EQ(a.uses, 1);
  EXPECT_EQ(b.uses, 0);
}

TEST_F(InteractableTest, TheEKeyUsesTheActivatedTargetOnly) {
  a.ActivateInteraction();
  rig.pressE();
  EXPECT_EQ(a.uses, 1);
  EXPECT_EQ(b.uses, 0);
  a.DeactivateInteraction();
  rig.pressE();
  EXPECT_EQ(a.uses, 1);
}

TEST_F(InteractableTest, AHiddenTargetLetsGoOfThePrompt) {
  a.ActivateInteraction();
  a.object().setActive(false);
  // Hiding takes effect at once: neither a step nor a call to DeactivateInteraction comes between.
  EXPECT_FALSE(a.IsInteractable);
  EXPECT_FALSE(rig.ui->interactionPanel->activeSelf());
  rig.pressPrompt();
  EXPECT_EQ(a.uses, 0);
}
