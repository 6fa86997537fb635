#pragma once
// Finds the font files of the text renderer: the path found when the program
// was built, else a search of the usual font folders of the platform.

#include <filesystem>
#include <string_view>
#include <vector>

namespace hush::ui {

enum class FontRole { Arabic, ArabicBold, Latin, LatinBold, Fallback, FallbackBold };

class FontLocator {
 public:
  // Empty when the file is nowhere to be found.
  static std::filesystem::path find(FontRole role);
  static std::string_view fileName(FontRole role);

  // First file called fileName under one of dirs, searched recursively.
  static std::filesystem::path search(std::string_view fileName, const std::vector<std::filesystem::path>& dirs);
  // HUSH_FONT_DIR when set, then the system's and the user's font folders.
  static std::vector<std::filesystem::path> standardDirs();
};

}  // namespace hush::ui
