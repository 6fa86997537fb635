#pragma once
// Builds a level folder's objects into a world (levels/README.md describes the
// format). A level is taken whole or not at all: any fault refuses it with one
// message and leaves the world as it was.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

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
};

}  // namespace hush
