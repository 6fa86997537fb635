// The right-to-left shaper on any bytes: the first byte picks UTF-8 or
// 16-bit input and whether digits turn Arabic-Indic; the rest is the text.
// Valid UTF-8 in gives valid UTF-8 out.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/Utf8.h"
#include "fuzz/FuzzSupport.h"
#include "game/text/RtlTextShaper.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool wide = data[0] & 1;
  const bool digits = data[0] & 2;
  ++data;
  --size;
  if (wide) {
    std::u16string text(size / 2, u'\0');
    if (!text.empty()) std::memcpy(text.data(), data, text.size() * 2);
    RtlTextShaper::FixTextForDisplay(text, digits);
  } else {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string shaped = RtlTextShaper::FixTextForDisplay(text, digits);
    if (hush::utf8::isValid(text) && !hush::utf8::isValid(shaped)) std::abort();
  }
  return 0;
}
