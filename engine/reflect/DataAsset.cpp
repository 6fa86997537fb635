/*
 * Keeps one table from C++ type to its data asset description, and builds a record from parsed
 * text once the file's "type" matches.
 */
#include "engine/reflect/DataAsset.h"

#include <unordered_map>

namespace hush::reflect {
namespace {
// The map is made on first use, so add works during static initialisation too. Pointers from find
// stay valid as more types are added.
std::unordered_map<std::type_index, DataAssetType>& types() {
  static std::unordered_map<std::type_index, DataAssetType> map;
  return map;
}
}  // namespace

void DataAssets::add(std::type_index type, DataAssetType info) { types()[type] = std::move(info); }

const DataAssetType* DataAssets::find(std::type_index type) {
  auto it = types().find(type);
  return it == types().end() ? nullptr : &it->second;
}

std::shared_ptr<void> DataAssets::read(const DataAssetType& type, const Json& j, ReadContext& ctx) {
  if (!j.is_object()) throw LoadError("a data asset file holds an object, got " + describeJson(j));
  if (!j.contains("type") || !j["type"].is_string())
    throw LoadError("a data asset file needs a \"type\" (here \"" + type.name + "\")");
  const std::string named = j["type"].get<std::string>();
  if (named != type.name) throw LoadError("expected a " + type.name + " file, this one holds a " + named);
  // j is const, so "type" is erased from a copy; readRecord then gets only the keys that name
  // fields.
  Json fields = j;
  fields.erase("type");
  std::shared_ptr<void> asset = type.create();
  readRecord(asset.get(), *type.fields, type.name, fields, ctx);
  return asset;
}

}  // namespace hush::reflect
