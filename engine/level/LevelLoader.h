#pragma once
// Builds a level folder's objects into a world (levels/README.md describes the
// format). A level is taken whole or not at all: any fault refuses it with one
// message and leaves the world as it was.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace hush {

class SceneObject;
class World;

struct LevelLoadResult {
  bool ok = false;
  // "<file>: <object path>: <Type>.<field>: <what is wrong>" when refused.
  std::string error;
  // The level's root objects, in file order.
  std::vector<SceneObject*> roots;

  explicit operator bool() const { return ok; }
};

// What one level may ask for. A few lines of nested templates can describe
// millions of objects, and a deep tree costs stack in every walk over it:
// past these a level is refused.
struct LevelLimits {
  // Objects in the level, every template copy counted.
  std::size_t maxObjects = 250'000;
  // Objects nested below one another, a root being depth 1.
  int maxDepth = 100;
};

class LevelLoader {
 public:
  // Reads <folder>/level.json. Never throws.
  static LevelLoadResult load(World& world, const std::filesystem::path& folder, const LevelLimits& limits = {});

  // Files and assets kept between builds of one template.
  struct Cache;
  static std::shared_ptr<Cache> makeCache();
  // Builds the template file templatePath (relative to the level folder) as
  // one object below parent (a root when null), placed at a world position
  // and rotation, and runs its creation steps: copies made at run time
  // (bullets, pooled objects). Its '/' paths start at the world's roots.
  // roots holds the new object; on a fault nothing is built.
  static LevelLoadResult instantiate(World& world, const std::filesystem::path& folder, const std::string& templatePath,
                                     const Vec3& position, const Quat& rotation, SceneObject* parent = nullptr,
                                     const std::shared_ptr<Cache>& cache = nullptr);
  // Builds the template as instantiate does and discards it: the faults a
  // later copy would meet, found while the level loads.
  static LevelLoadResult checkTemplate(World& world, const std::filesystem::path& folder,
                                       const std::string& templatePath, const std::shared_ptr<Cache>& cache = nullptr);
};

}  // namespace hush
