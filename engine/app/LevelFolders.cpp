/*
 * Finds level folders by probing the disk in a fixed order, where a failed probe counts as not
 * found instead of throwing. resolve uses bundled for bare names.
 */
#include "engine/app/LevelFolders.h"

namespace hush::app {
namespace fs = std::filesystem;

namespace {
bool isDir(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}
}  // namespace

fs::path LevelFolders::bundled() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const fs::path dir = exe.parent_path();
    // Normalising is done on the text: "/usr/bin/../share/hush/levels" becomes
    // "/usr/share/hush/levels".
    for (const fs::path& p : {dir / "levels", dir / ".." / "share" / "hush" / "levels"})
      if (isDir(p)) return p.lexically_normal();
  }
#ifdef HUSH_LEVELS_SOURCE_DIR
  if (isDir(HUSH_LEVELS_SOURCE_DIR)) return fs::path(HUSH_LEVELS_SOURCE_DIR);
#endif
  if (isDir("levels")) return fs::path("levels");
  return {};
}

// An existing folder is tried first, so "tiny" in the working directory hides a bundled level of
// that name.
fs::path LevelFolders::resolve(const std::string& given) {
  if (isDir(given)) return fs::path(given);
  // "levels/x/level.json" means its folder.
  const fs::path asFile(given);
  std::error_code ec;
  if (asFile.filename() == "level.json" && fs::is_regular_file(asFile, ec)) return asFile.parent_path();
  // A bare name ("tiny") means a bundled level.
  if (given.find('/') == std::string::npos && given != "." && given != "..") {
    const fs::path root = bundled();
    if (!root.empty() && isDir(root / given)) return root / given;
  }
  return fs::path(given);
}

}  // namespace hush::app
