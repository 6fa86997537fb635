// Level text: the fuzzed bytes are the level.json of a copy of the testbed, so
// that the templates, sounds and models it names are there to be reached. A
// level is either loaded or refused with one line; nothing else may happen.
// A loaded one goes through the level check's rules, as `hush check` runs them.
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "engine/app/LevelCheck.h"
#include "engine/core/World.h"
#include "engine/level/LevelLoader.h"
#include "fuzz/FuzzSupport.h"

namespace {
std::filesystem::path gLevel;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hush::fuzz::quietLogs();
  gLevel = hush::fuzz::scratchFolder() / "level";
  std::filesystem::copy(HUSH_SOURCE_DIR "/levels/testbed", gLevel, std::filesystem::copy_options::recursive);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  hush::fuzz::writeFile(gLevel / "level.json", hush::fuzz::asText(data, size));
  hush::World world;
  const hush::LevelLoadResult r = hush::LevelLoader::load(world, gLevel);
  if (!r.ok && (r.error.empty() || r.error.find('\n') != std::string::npos)) std::abort();
  if (!r.ok) return 0;
  hush::app::LevelCheck::run(world);
  world.step(1.0f / 60.0f);
  return 0;
}
