/*
 * Maps a font role to a file on disk. find() tries the path compiled in for the role, then
 * searches the standard folders for the role's file name. File-system checks report through error
 * codes, so an unreadable folder counts as a miss and the search moves on.
 */
#include "engine/ui/text/FontLocator.h"

#include <cstdlib>
#include <system_error>

namespace hush::ui {

namespace {

// Paths found at configure time (Fonts.cmake); absent ones are searched for.
const char* builtPath(FontRole role) {
  // Only roles whose macro is defined get a case; the others reach the default, and the null sends
  // find() to the search.
  switch (role) {
#ifdef HUSH_FONT_ARABIC
    case FontRole::Arabic:
      return HUSH_FONT_ARABIC;
#endif
#ifdef HUSH_FONT_ARABIC_BOLD
    case FontRole::ArabicBold:
      return HUSH_FONT_ARABIC_BOLD;
#endif
#ifdef HUSH_FONT_LATIN
    case FontRole::Latin:
      return HUSH_FONT_LATIN;
#endif
#ifdef HUSH_FONT_LATIN_BOLD
    case FontRole::LatinBold:
      return HUSH_FONT_LATIN_BOLD;
#endif
#ifdef HUSH_FONT_FALLBACK
    case FontRole::Fallback:
      return HUSH_FONT_FALLBACK;
#endif
#ifdef HUSH_FONT_FALLBACK_BOLD
    case FontRole::FallbackBold:
      return HUSH_FONT_FALLBACK_BOLD;
#endif
    default:
      return nullptr;
  }
}

}  // namespace

std::string_view FontLocator::fileName(FontRole role) {
  switch (role) {
    case FontRole::Arabic:
      return "NotoNaskhArabic-Regular.ttf";
    case FontRole::ArabicBold:
      return "NotoNaskhArabic-Bold.ttf";
    case FontRole::Latin:
      return "NotoSans-Regular.ttf";
    case FontRole::LatinBold:
      return "NotoSans-Bold.ttf";
    case FontRole::Fallback:
      return "DejaVuSans.ttf";
    case FontRole::FallbackBold:
      return "DejaVuSans-Bold.ttf";
  }
  return {};
}

std::filesystem::path FontLocator::find(FontRole role) {
  std::error_code ec;
  // The compiled-in path may not exist on the machine running the program, so it is checked first.
  // When it does exist it wins even over HUSH_FONT_DIR.
  if (const char* built = builtPath(role); built && std::filesystem::is_regular_file(built, ec)) return built;
  return search(fileName(role), standardDirs());
}

// Folder order is priority order: a match anywhere under an earlier folder beats one in a later
// folder.
std::filesystem::path FontLocator::search(std::string_view fileName, const std::vector<std::filesystem::path>& dirs) {
  namespace fs = std::filesystem;
  for (const fs::path& dir : dirs) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) continue;
    // Tries the folder itself before the costlier walk through its subfolders.
    if (fs::is_regular_file(dir / fileName, ec)) return dir / fileName;
    // An error while advancing ends the walk of this folder only. Directory symlinks are not
    // followed.
    for (fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
      if (it->path().filename() == fileName && it->is_regular_file(ec)) return it->path();
    }
  }
  return {};
}

// Lists candidates without checking that they exist, since search() skips missing ones. The user's
// folders come before the system's.
std::vector<std::filesystem::path> FontLocator::standardDirs() {
  std::vector<std::filesystem::path> dirs;
  if (const char* own = std::getenv("HUSH_FONT_DIR"); own && *own) dirs.emplace_back(own);
  // An empty variable counts as unset; otherwise it would yield the relative path "fonts".
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
    dirs.emplace_back(std::filesystem::path(data) / "fonts");
  if (const char* home = std::getenv("HOME"); home && *home) {
    dirs.emplace_back(std::filesystem::path(home) / ".local/share/fonts");
    dirs.emplace_back(std::filesystem::path(home) / ".fonts");
  }
  for (const char* d :
       {"/usr/share/fonts", "/usr/local/share/fonts", "/system/fonts", "/Library/Fonts", "/System/Library/Fonts"})
    dirs.emplace_back(d);
  return dirs;
}

}  // namespace hush::ui
