#pragma once
// What a field codec needs from the level loader while it reads a value:
// resolving object paths and loading assets. Codecs report a bad value by
// throwing LoadError with a short text of what is wrong; the loader adds the
// file, the object path and the field.

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>

namespace hush {
class SceneObject;
class World;
}  // namespace hush

namespace hush::reflect {

class LoadError : public std::runtime_error {
 public:
  explicit LoadError(const std::string& what) : std::runtime_error(what) {}
  // Prefixes a location part, e.g. "[2]" or ".Key", to the message.
  LoadError within(const std::string& part) const;
};

class ReadContext {
 public:
  virtual ~ReadContext() = default;
  // An object by path: "/Root/Child" from the scene roots, or a path relative
  // to the object being read ("./Child", "../Sibling"). Throws LoadError when
  // it resolves to nothing.
  virtual SceneObject& resolveObject(const std::string& path) = 0;
  // An asset by path relative to the level folder; throws LoadError when the
  // path is missing, leads outside the folder, or cannot be loaded.
  virtual std::shared_ptr<void> loadAsset(std::type_index type, const std::string& path) = 0;
  virtual World& world() = 0;
  // The folder that asset paths are relative to; empty outside a level.
  virtual std::filesystem::path levelFolder() const { return {}; }

  template <class T>
  std::shared_ptr<T> load(const std::string& path) {
    return std::static_pointer_cast<T>(loadAsset(std::type_index(typeid(T)), path));
  }
};

}  // namespace hush::reflect
