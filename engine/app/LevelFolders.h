#pragma once
// Where the bundled levels are: beside the executable when installed, else
// the source tree the program was built from, else the working directory.

#include <filesystem>
#include <string>

namespace hush::app {

// The bundled level a run (or a check) opens when none is named.
inline constexpr const char* kDefaultLevel = "house";

class LevelFolders {
 public:
  // The first existing of <exe dir>/levels, <exe dir>/../share/hush/levels,
  // the source tree's levels/ and ./levels; empty when none exists.
  static std::filesystem::path bundled();
  // A level folder as given on the command line: a path to a folder, or the
  // name of a bundled level, or its level.json. Unresolved names come back as given, so that
  // the level loader reports them.
  static std::filesystem::path resolve(const std::string& given);
};

}  // namespace hush::app
