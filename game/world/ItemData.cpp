/*
 * Registers the item description under the field names its JSON files use, so a file can fill each
 * one.
 */
#include "game/world/ItemData.h"

#include "engine/reflect/TypeRegistry.h"

HUSH_REGISTER_TYPES(registerItemData) {
  hush::reflect::dataAsset<ItemData>("ItemData")
      .field("Key", &ItemData::Key)
      .field("Title", &ItemData::Title)
      .field("Description", &ItemData::Description)
      .field("InventoryIcon", &ItemData::InventoryIcon)
      .field("UseIcon", &ItemData::UseIcon);
}
