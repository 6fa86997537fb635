/*
 * Presses a bound key through the input queue of a real world and counts which of a KeyBinding's
 * two lists ran.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "game/core/KeyBinding.h"

using namespace hush;

namespace {

class Counter : public Component {
 public:
  int a = 0, b = 0;
  void A() { ++a; }
  void B() { ++b; }
};

}  // namespace

HUSH_REGISTER_TYPES(registerKeyBindingTestTypes) {
  registry.component<Counter>("KeyBindingTestCounter").op("A", &Counter::A).op("B", &Counter::B);
}

TEST(KeyBindingTest, PressesAlternateBetweenTheTwoListsWhenBothAreSet) {
  World world;
  auto& input = world.addSystem<InputSystem>();
  SceneObject& o = world.createObject("Dev");
  Counter& c = o.addComponent<Counter>();
  KeyBinding& k = o.addComponent<KeyBinding>();
  k.key = "F5";
  const auto* type = reflect::TypeRegistry::global().typeOf(c);
  k.onPress.add({&c, type->findOperation("A"), {}, "A"});
  // Down and up get a step each, so the next press is a fresh one.
  auto press = [&] {
    input.queue(InputEvent::keyDown(Key::F5));
    world.step(0.1f);
    input.queue(InputEvent::keyUp(Key::F5));
    world.step(0.1f);
  };
  world.step(0.1f);
  press();
  press();
  EXPECT_EQ(c.a, 2);
  k.onSecondPress.add({&c, type->findOperation("B"), {}, "B"});
  // The second list was empty until now, so these three presses run A, B, A: a goes from 2 to 4
  // and b to 1.
  press();
  press();
  press();
  EXPECT_EQ(c.a, 4);
  EXPECT_EQ(c.b, 1);
}
