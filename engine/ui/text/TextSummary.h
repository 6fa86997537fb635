#pragma once
// One pass over a UTF-8 text that tells whether the common, simple kind of
// text is all there is, so typing a subtitle can count it without decoding
// character by character. On processors with 512-bit byte compares it takes
// 64 bytes at a step.

#include <cstddef>
#include <string_view>

namespace hush::ui {

struct TextSummary {
  // Only ASCII and two- and three-byte sequences whose lead byte alone makes
  // them well formed (C2-DF, E1-EC, EE-EF, each with its continuation
  // bytes): such text is valid UTF-8. False says nothing either way.
  bool plain = true;
  // Bytes that are not continuation bytes: the code points of plain text.
  std::size_t codePoints = 0;
  bool hasTagStart = false;  // a '<'
  // Combining marks that a reveal keeps on the character before them
  // (U+0300-036F, U+0610-061A, U+064B-065F, U+0670, the Quranic marks of
  // U+06D6-06ED, U+200D, U+FE00-FE0F, U+FE20-FE2F), counted in plain text.
  std::size_t marks = 0;
  bool startsWithMark = false;

  static TextSummary of(std::string_view text);
  // The same a byte at a time, the path of other processors.
  static TextSummary ofStepwise(std::string_view text);
};

}  // namespace hush::ui
