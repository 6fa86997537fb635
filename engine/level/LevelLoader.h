#pragma once
// Builds a level folder's objects into a world (levels/README.md describes the
// format). A level is taken whole or not at all: any fault refuses it with one
// message and leaves the world as it was.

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

class LevelLoader {
 public:
  // Reads <folder>/level.json. Never throws.
  static LevelLoadResult load(World& world, const std::filesystem::path& folder);
};

}  // namespace hush
