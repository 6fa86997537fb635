#pragma once
// Records that designers edit as small files of their own (item
// descriptions), named by path from level data like any other asset and read
// once per level load. A file names its type and sets the record's fields:
//
//   {"type": "ItemData", "Key": "mainkey", "Title": "کلید", "InventoryIcon": "ui/key.png"}
//
// Declare the type after its definition and register its fields:
//
//   HUSH_REFLECT_DATA_ASSET(ItemData)
//   HUSH_REGISTER_TYPES(registerItemData) {
//     reflect::dataAsset<ItemData>("ItemData").field("Key", &ItemData::Key);
//   }

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/reflect/Codec.h"

namespace hush::reflect {

struct DataAssetType {
  std::string name;
  std::function<std::shared_ptr<void>()> create;
  const std::vector<FieldInfo>* fields = nullptr;
};

class DataAssets {
 public:
  static void add(std::type_index type, DataAssetType info);
  static const DataAssetType* find(std::type_index type);
  // A new asset of the type from a file's parsed text. Throws LoadError with
  // the field at fault; nested assets (icons) load through ctx.
  static std::shared_ptr<void> read(const DataAssetType& type, const Json& j, ReadContext& ctx);
};

template <class T>
RecordBuilder<T> dataAsset(std::string name) {
  static_assert(IsAsset<T>::value, "declare the type with HUSH_REFLECT_DATA_ASSET");
  DataAssets::add(
      std::type_index(typeid(T)),
      {name, [] { return std::static_pointer_cast<void>(std::make_shared<T>()); }, &RecordInfo<T>::fields()});
  return record<T>(std::move(name));
}

}  // namespace hush::reflect

#define HUSH_REFLECT_DATA_ASSET(Type) HUSH_REFLECT_ASSET(Type)
