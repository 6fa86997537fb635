#pragma once
// A template file that code copies into the scene at run time: bullets,
// pooled objects. A component names one in level data like an asset,
//
//   { "type": "Gun", "bullet": "templates/bullet.json" }
//
// and the level is refused when the template could not be built. Then
//
//   SceneObject* b = bullet.instantiate(world(), muzzle.position(), muzzle.rotation());
//
// builds a fresh copy from the file, with its creation steps run.

#include <filesystem>
#include <memory>
#include <string>

#include "engine/math/Math.h"
#include "engine/reflect/Codec.h"

namespace hush {

class SceneObject;
class World;

class ObjectTemplate {
 public:
  ObjectTemplate() = default;
  // path is relative to the level folder.
  ObjectTemplate(std::filesystem::path levelFolder, std::string path);

  explicit operator bool() const { return data_ != nullptr; }
  const std::string& path() const;

  // A new object below parent (a root when null) at a world position and
  // rotation; null, with error set, when the template cannot be built.
  SceneObject* instantiate(World& world, const Vec3& position, const Quat& rotation, SceneObject* parent = nullptr,
                           std::string* error = nullptr) const;
  // Whether a copy can be built; error tells why not.
  bool check(World& world, std::string& error) const;

 private:
  struct Data;
  std::shared_ptr<Data> data_;
};

}  // namespace hush

// Written as the template file's path, or null.
template <>
struct hush::reflect::Codec<hush::ObjectTemplate> {
  static constexpr bool supported = true;
  static std::string kind() { return "template"; }
  static void read(hush::ObjectTemplate& v, const Json& j, ReadContext& ctx);
  static void remap(hush::ObjectTemplate&, const RemapMap&) {}
  static void digest(const hush::ObjectTemplate& v, DigestWriter& w) { w.text(v ? v.path() : std::string()); }
};
