/*
 * Turns one named key into events. When a second event is set, presses alternate between the two;
 * otherwise each press fires the first.
 */
#include "game/core/KeyBinding.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/InputTypes.h"
#include "engine/reflect/TypeRegistry.h"

using namespace hush;

void KeyBinding::onFirstFrame() {
  // An unknown name is reported once here; onFrame then ignores it silently.
  if (!keyFromName(key) && !warned_) {
    warned_ = true;
    log::warning("KeyBinding on '" + object().name() + "': unknown key '" + key + "'.");
  }
}

void KeyBinding::onFrame() {
  const auto k = keyFromName(key);
  InputSystem* input = world().system<InputSystem>();
  if (!k || !input || !input->keyDown(*k)) return;
  if (second_ && !onSecondPress.empty()) {
    onSecondPress.invoke();
    second_ = false;
  } else {
    onPress.invoke();
    // Armed only if a second event exists, so presses run first, second, first.
    second_ = !onSecondPress.empty();
  }
}

HUSH_REGISTER_TYPES(registerKeyBinding) {
  registry.component<KeyBinding>("KeyBinding")
      .field("key", &KeyBinding::key)
      .field("onPress", &KeyBinding::onPress)
      .field("onSecondPress", &KeyBinding::onSecondPress);
}
