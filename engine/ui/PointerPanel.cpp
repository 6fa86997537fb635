/*
 * Forwards the panel's shown or hidden state to the input system as a pointer hold, doing nothing
 * without one.
 */
#include "engine/ui/PointerPanel.h"

#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/reflect/TypeRegistry.h"

namespace hush::ui {

void PointerPanel::hold(bool on) {
  if (auto* input = world().system<InputSystem>()) input->holdPointerFree(on);
}

}  // namespace hush::ui

HUSH_REGISTER_TYPES(registerPointerPanel) { registry.component<hush::ui::PointerPanel>("PointerPanel"); }
