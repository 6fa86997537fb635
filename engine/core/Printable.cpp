/*
 * Copies text byte by byte and writes control characters as escapes, so that 0x1b becomes \x1b.
 */
#include "engine/core/Printable.h"

namespace hush {

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  static const char kHex[] = "0123456789abcdef";
  for (const char ch : text) {
    // Unsigned, so that bytes from 0x80 up, such as those of UTF-8 letters, pass through
    // unchanged.
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c != 0x7f) {
      out += ch;
      continue;
    }
    switch (c) {
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += "\\x";
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace hush
