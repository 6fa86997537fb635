#pragma once
// Loaders for the asset types that level data names by path (clips,
// textures, meshes, fonts, timelines). Each module registers the loaders of
// its own asset types:
//
//   HUSH_REGISTER_ASSET_LOADER(AudioClip, loadClip)   // std::shared_ptr<AudioClip> loadClip(const fs::path&)
//
// A loader throws std::runtime_error with a short reason when the file cannot
// be used; the level loader reports it with the file and field.

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <typeindex>

namespace hush {

class AssetLoaders {
 public:
  using Loader = std::function<std::shared_ptr<void>(const std::filesystem::path& file)>;

  template <class T>
  static bool add(std::shared_ptr<T> (*fn)(const std::filesystem::path&)) {
    add(std::type_index(typeid(T)), [fn](const std::filesystem::path& p) { return std::shared_ptr<void>(fn(p)); });
    return true;
  }
  static void add(std::type_index type, Loader loader);
  static const Loader* find(std::type_index type);

  // A part of an asset, named "file#part" in level data (one mesh of a glTF
  // model: "models/kit.glb#Chair"): read from the whole, which loads once.
  struct PartLoader {
    std::type_index whole = std::type_index(typeid(void));
    std::function<std::shared_ptr<void>(const std::shared_ptr<void>& whole, const std::string& part)> read;
  };
  template <class Whole, class T>
  static bool addPart(std::shared_ptr<T> (*fn)(const Whole&, const std::string& part)) {
    addPart(std::type_index(typeid(T)),
            {std::type_index(typeid(Whole)), [fn](const std::shared_ptr<void>& w, const std::string& part) {
               return std::shared_ptr<void>(fn(*std::static_pointer_cast<Whole>(w), part));
             }});
    return true;
  }
  static void addPart(std::type_index type, PartLoader loader);
  static const PartLoader* findPart(std::type_index type);

  // The asset type a level's files of this extension (".ogg") are read
  // ahead as, while the level loads. Only for loaders that may run on
  // another thread and log nothing.
  template <class T>
  static bool prefetch(std::initializer_list<const char*> extensions) {
    for (const char* e : extensions) addPrefetch(e, std::type_index(typeid(T)));
    return true;
  }
  static void addPrefetch(const std::string& extension, std::type_index type);
  static const std::type_index* prefetchType(const std::string& extension);

  template <class T>
  static std::shared_ptr<T> load(const std::filesystem::path& file) {
    const Loader* l = find(std::type_index(typeid(T)));
    return l ? std::static_pointer_cast<T>((*l)(file)) : nullptr;
  }
};

}  // namespace hush

#define HUSH_ASSET_CONCAT_(a, b) a##b
#define HUSH_ASSET_CONCAT(a, b) HUSH_ASSET_CONCAT_(a, b)
#define HUSH_REGISTER_ASSET_LOADER(Type, fn)                                         \
  [[maybe_unused]] static const bool HUSH_ASSET_CONCAT(hushAssetLoader_, __LINE__) = \
      ::hush::AssetLoaders::add<Type>(&fn);
#define HUSH_REGISTER_ASSET_PART(Whole, Type, fn)                                  \
  [[maybe_unused]] static const bool HUSH_ASSET_CONCAT(hushAssetPart_, __LINE__) = \
      ::hush::AssetLoaders::addPart<Whole, Type>(&fn);
#define HUSH_PREFETCH_ASSET_FILES(Type, ...)                                           \
  [[maybe_unused]] static const bool HUSH_ASSET_CONCAT(hushAssetPrefetch_, __LINE__) = \
      ::hush::AssetLoaders::prefetch<Type>({__VA_ARGS__});
