/*
 * Makes using the key the same as picking it up.
 */
#include "game/world/MainKey.h"

#include "engine/reflect/TypeRegistry.h"

void MainKey::Interact() { pickUp(); }

HUSH_REGISTER_TYPES(registerMainKey) { registry.component<MainKey, InventoryItem>("MainKey"); }
