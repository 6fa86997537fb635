/*
 * Keeps three registries: loaders of whole files and loaders of parts, both by asset type, and the
 * types to read ahead, by file extension. Registering a key again replaces its earlier entry, and
 * a lookup returns a pointer into the map, or null when nothing was registered.
 */
#include "engine/level/AssetLoaders.h"

#include <unordered_map>

namespace hush {
namespace {
// Built on the first call, since registrations run while static objects initialise, in no fixed
// order across source files; a plain global map might not exist yet.
std::unordered_map<std::type_index, AssetLoaders::Loader>& loaders() {
  static std::unordered_map<std::type_index, AssetLoaders::Loader> map;
  return map;
}
std::unordered_map<std::type_index, AssetLoaders::PartLoader>& partLoaders() {
  static std::unordered_map<std::type_index, AssetLoaders::PartLoader> map;
  return map;
}
std::unordered_map<std::string, std::type_index>& prefetchTypes() {
  static std::unordered_map<std::string, std::type_index> map;
  return map;
}
}  // namespace

void AssetLoaders::addPrefetch(const std::string& extension, std::type_index type) {
  prefetchTypes().insert_or_assign(extension, type);
}

const std::type_index* AssetLoaders::prefetchType(const std::string& extension) {
  auto it = prefetchTypes().find(extension);
  return it == prefetchTypes().end() ? nullptr : &it->second;
}

void AssetLoaders::addPart(std::type_index type, PartLoader loader) { partLoaders()[type] = std::move(loader); }

const AssetLoaders::PartLoader* AssetLoaders::findPart(std::type_index type) {
  auto it = partLoaders().find(type);
  return it == partLoaders().end() ? nullptr : &it->second;
}

void AssetLoaders::add(std::type_index type, Loader loader) { loaders()[type] = std::move(loader); }

const AssetLoaders::Loader* AssetLoaders::find(std::type_index type) {
  auto it = loaders().find(type);
  return it == loaders().end() ? nullptr : &it->second;
}

}  // namespace hush
