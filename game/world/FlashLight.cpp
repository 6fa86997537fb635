/*
 * Finds its light again at each enable and shares the plain pick-up with the other items.
 */
#include "game/world/FlashLight.h"

#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/reflect/TypeRegistry.h"

using namespace hush;

void FlashLight::onEnable() { flashLight = object().getComponentInChildren<Light>(true); }

void FlashLight::onFrame() {
  // The base call is what reads E; without it the keyboard could not pick the flashlight up.
  InventoryItem::onFrame();
  InputSystem* input = world().system<InputSystem>();
  if (isFlashActive && flashLight && input && input->keyDown(Key::F)) flashLight->setEnabled(!flashLight->enabled());
}

void FlashLight::Interact() { pickUp(); }

HUSH_REGISTER_TYPES(registerFlashLight) { registry.component<FlashLight, InventoryItem>("FlashLight"); }
