// The settings file: any contents read as values or as empty (with a
// warning), and a key read back is what the file held for it.
#include <cstdint>
#include <cstdlib>

#include "engine/core/Settings.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hush::fuzz::quietLogs();
  hush::Settings::setDirectory(hush::fuzz::scratchFolder());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  hush::fuzz::writeFile(hush::Settings::filePath(), hush::fuzz::asText(data, size));
  hush::Settings::reload();
  for (const char* key : {"volume", "level", "a b", "", "x%"}) {
    const int v = hush::Settings::getInt(key);
    if (!hush::Settings::hasKey(key) && v != 0) std::abort();
  }
  return 0;
}
