/*
 * Tests output paths by really opening them, so the system's own reason can be reported;
 * unwritableOutput stops at the first that fails.
 */
#include "engine/app/OutputFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

namespace hush::app {

std::string cannotWrite(const std::string& path) {
  std::error_code ec;
  const bool existed = std::filesystem::exists(path, ec);
  if (std::filesystem::is_directory(path, ec)) return "it is a folder";
  // "r+" opens for writing without truncating what is there.
  std::FILE* f = std::fopen(path.c_str(), existed ? "r+b" : "wb");
  if (!f) return std::strerror(errno);
  std::fclose(f);
  // The open above created the file, which is why existed had to be read before it.
  if (!existed) std::filesystem::remove(path, ec);
  return {};
}

std::string unwritableOutput(const EngineConfig& config) {
  // Null marks a screenshot this mode does not take; an empty path is an output nobody asked for.
  // Both are skipped.
  const std::pair<const char*, const std::string*> outputs[] = {
      {"screenshot", config.mode == RunMode::Screenshot ? &config.screenshotPath : nullptr},
      {"audio output file", &config.audioOutPath},
      {"input recording", &config.recordPath},
      {"digest", &config.digestPath},
  };
  for (const auto& [what, path] : outputs) {
    if (!path || path->empty()) continue;
    if (const std::string why = cannotWrite(*path); !why.empty())
      return "cannot write the " + std::string(what) + " '" + *path + "': " + why;
  }
  return {};
}

}  // namespace hush::app
