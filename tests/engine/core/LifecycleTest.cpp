/*
 * Pins down when a World calls the lifecycle methods of components and how objects are created,
 * found, parented, kept and destroyed. Probe writes "tag:event" strings through the global
 * gEvents, which the fixture points at its own vector, so a test can compare the exact order of
 * calls. Activation calls are made at once or at endBuild(), while frame calls and delayed
 * destruction need world.step().
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"

using namespace hush;

namespace {

// Null outside a running test. The fixture sets it in SetUp and clears it in TearDown.
std::vector<std::string>* gEvents = nullptr;

class Probe : public Component {
 public:
  explicit Probe(std::string tag = "p") : tag_(std::move(tag)) {}
  int frames = 0;

 protected:
  void onCreate() override { note("create"); }
  void onEnable() override { note("enable"); }
  void onFirstFrame() override { note("first"); }
  void onFrame() override {
    ++frames;
    note("frame");
  }
  void onDisable() override { note("disable"); }
  void onDestroy() override { note("destroy"); }

 private:
  void note(const char* what) {
    // The fixture's World is destroyed after TearDown, so a callback made that late finds null
    // here and is dropped.
    if (gEvents) gEvents->push_back(tag_ + ":" + what);
  }
  std::string tag_;
};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { gEvents = &events; }
  void TearDown() override { gEvents = nullptr; }
  // Declared before world, so it is destroyed after it.
  std::vector<std::string> events;
  World world;
};

TEST_F(LifecycleTest, AddingToActiveObjectRunsCreateAndEnableAtOnceThenFirstFrameBeforeFrame) {
  SceneObject& o = world.createObject("A");
  o.addComponent<Probe>();
  EXPECT_EQ(events, (std::vector<std::string>{"p:create", "p:enable"}));
  world.step(1 / 60.f);
  world.step(1 / 60.f);
  EXPECT_EQ(events, (std::vector<std::string>{"p:create", "p:enable", "p:first", "p:frame", "p:frame"}));
}

TEST_F(LifecycleTest, InactiveObjectCreatesItsComponentsOnFirstActivationOnly) {
  SceneObject& o = world.createObject("A");
  o.setActive(false);
  o.addComponent<Probe>();
  // A step must not create the component either while the object is inactive.
  world.step(0.1f);
  EXPECT_TRUE(events.empty());
  o.setActive(true);
  o.setActive(false);
  o.setActive(true);
  // Two activations give two enables but a single create.
  EXPECT_EQ(events, (std::vector<std::string>{"p:create", "p:enable", "p:disable", "p:enable"}));
}

TEST_F(LifecycleTest, ChildIsActiveInSceneOnlyWhenEveryParentIs) {
  SceneObject& parent = world.createObject("P");
  SceneObject& child = world.createObject("C", &parent);
  child.addComponent<Probe>("c");
  // Only the parent's own flag changes. The child keeps activeSelf() true, yet its component is
  // disabled because activity in the scene depends on the whole chain of parents.
  parent.setActive(false);
  EXPECT_TRUE(child.activeSelf());
  EXPECT_FALSE(child.activeInScene());
  parent.setActive(true);
  EXPECT_TRUE(child.activeInScene());
  EXPECT_EQ(events, (std::vector<std::string>{"c:create", "c:enable", "c:disable", "c:enable"}));
}

TEST_F(LifecycleTest, DisabledComponentSkipsFrameButKeepsObjectActive) {
  SceneObject& o = world.createObject("A");
  Probe& p = o.addComponent<Probe>();
  world.step(0.1f);
  p.setEnabled(false);
  world.step(0.1f);
  EXPECT_EQ(p.frames, 1);
  p.setEnabled(true);
  world.step(0.1f);
  EXPECT_EQ(p.frames, 2);
}

TEST_F(LifecycleTest, DestructionWaitsForTheEndOfTheFrame) {
  SceneObject& o = world.createObject("A");
  o.addComponent<Probe>();
  Ref<SceneObject> ref(&o);
  world.destroy(o);
  // destroy() only queues the object, so the reference stays valid until the step has finished.
  EXPECT_TRUE(ref.alive());
  world.step(0.1f);
  EXPECT_FALSE(ref.alive());
  EXPECT_EQ(events.back(), "p:destroy");
  EXPECT_EQ(world.find("A"), nullptr);
}

TEST_F(LifecycleTest, DestroyAfterDelayUsesGameTime) {
  SceneObject& o = world.createObject("A");
  Ref<SceneObject> ref(&o);
  world.destroy(o, 0.5f);
  // Four steps reach about 0.4 s, short of the 0.5 s delay. Two more steps follow instead of one,
  // so float rounding near 0.5 cannot decide the result.
  for (int i = 0; i < 4; ++i) world.step(0.1f);
  EXPECT_TRUE(ref.alive());
  world.step(0.1f);
  world.step(0.1f);
  EXPECT_FALSE(ref.alive());
}

TEST_F(LifecycleTest, BuildingDefersLifecycleUntilEndBuildInTreeOrder) {
  world.beginBuild();
  SceneObject& a = world.createObject("A");
  a.addComponent<Probe>("a");
  SceneObject& b = world.createObject("B", &a);
  b.addComponent<Probe>("b");
  EXPECT_TRUE(events.empty());
  world.endBuild();
  // a is created and enabled before b is created: the walk finishes one object before it goes down
  // to its child.
  EXPECT_EQ(events, (std::vector<std::string>{"a:create", "a:enable", "b:create", "b:enable"}));
}

TEST_F(LifecycleTest, UnloadSceneKeepsPersistentObjectsWithTheirParents) {
  SceneObject& keep = world.createObject("Keep");
  SceneObject& child = world.createObject("Child", &keep);
  world.createObject("Gone");
  // Only the child is marked, but its parent must survive as well or the path /Keep/Child would no
  // longer resolve.
  world.markPersistent(child);
  world.unloadScene();
  EXPECT_EQ(world.find("/Keep/Child"), &child);
  EXPECT_EQ(world.find("Gone"), nullptr);
}

TEST_F(LifecycleTest, FindByTagSeesActiveObjectsOnly) {
  SceneObject& a = world.createObject("A");
  a.setTag("Player");
  EXPECT_EQ(world.findWithTag("Player"), &a);
  a.setActive(false);
  EXPECT_EQ(world.findWithTag("Player"), nullptr);
}

TEST_F(LifecycleTest, FindComponentsHonoursInactiveFlag) {
  SceneObject& a = world.createObject("A");
  SceneObject& b = world.createObject("B", &a);
  a.addComponent<Probe>("a");
  b.addComponent<Probe>("b");
  b.setActive(false);
  EXPECT_EQ(world.findComponents<Probe>().size(), 1u);
  EXPECT_EQ(world.findComponents<Probe>(true).size(), 2u);
  // b is inactive, so the flag is needed here. The search may be met by b's own Probe or by the
  // one on a.
  EXPECT_NE(b.getComponentInParent<Probe>(true), nullptr);
  EXPECT_EQ(a.getComponentsInChildren<Probe>(true).size(), 2u);
}

TEST_F(LifecycleTest, ComponentThatDeactivatesItsObjectDuringCreateStopsTheWalk) {
  struct Hider : Component {
    // Runs during the walk in endBuild(), before the Probe that was added after it has been
    // created.
    void onCreate() override { object().setActive(false); }
  };
  world.beginBuild();
  SceneObject& a = world.createObject("A");
  a.addComponent<Hider>();
  a.addComponent<Probe>("second");
  world.endBuild();
  EXPECT_TRUE(events.empty());  // the second component waits for a real activation
  a.setActive(true);
  // Hider's onCreate does not run a second time. If it did, it would deactivate the object again
  // and the Probe would not get its calls.
  EXPECT_EQ(events, (std::vector<std::string>{"second:create", "second:enable"}));
}

TEST_F(LifecycleTest, FixedStepsCatchUpWithGameTime) {
  struct Counter : Component {
    int steps = 0;
    void onFixedStep() override { ++steps; }
  };
  SceneObject& a = world.createObject("A");
  Counter& c = a.addComponent<Counter>();
  world.step(0.1f);  // first-frame steps run after the fixed steps of this frame
  c.steps = 0;
  // Sixty frames of 1/60 s make one second, and 50 steps in that time mean a fixed interval of
  // 0.02 s. A frame is shorter than that interval, so some frames run no fixed step and the unused
  // time carries over.
  for (int i = 0; i < 60; ++i) world.step(1 / 60.f);
  EXPECT_EQ(c.steps, 50);
}

}  // namespace
