#include "engine/level/AssetLoaders.h"

#include <unordered_map>

namespace hush {
namespace {
std::unordered_map<std::type_index, AssetLoaders::Loader>& loaders() {
  static std::unordered_map<std::type_index, AssetLoaders::Loader> map;
  return map;
}
}  // namespace

void AssetLoaders::add(std::type_index type, Loader loader) { loaders()[type] = std::move(loader); }

const AssetLoaders::Loader* AssetLoaders::find(std::type_index type) {
  auto it = loaders().find(type);
  return it == loaders().end() ? nullptr : &it->second;
}

}  // namespace hush
