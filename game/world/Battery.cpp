/*
 * Using the battery runs the shared pick-up, which stores it in the inventory.
 */
#include "game/world/Battery.h"

#include "engine/reflect/TypeRegistry.h"

void Battery::Interact() { pickUp(); }

HUSH_REGISTER_TYPES(registerBattery) { registry.component<Battery, InventoryItem>("Battery"); }
