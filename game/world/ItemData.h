#pragma once
// A designer-made item description, a small file of its own that pick-ups
// name by path:
//   {"type": "ItemData", "Key": "mainkey", "Title": "کلید اصلی", "InventoryIcon": "ui/key.png"}
// Key is the item's identity in the inventory; Title the prompt's title.

#include <memory>
#include <string>

#include "engine/level/Image.h"
#include "engine/reflect/DataAsset.h"

struct ItemData {
  std::string Key;
  std::string Title;
  std::string Description;
  std::shared_ptr<hush::Image> InventoryIcon;
  std::shared_ptr<hush::Image> UseIcon;
};

HUSH_REFLECT_DATA_ASSET(ItemData)
