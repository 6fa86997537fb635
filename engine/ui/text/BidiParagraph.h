#pragma once
// Bidirectional ordering of one paragraph (FriBidi's embedding levels and
// line reordering; no shaping: Arabic text arrives already shaped). Levels
// are resolved once for the whole paragraph, then each line is reordered on
// its own after line breaking, as the Unicode bidi algorithm asks.

#include <cstdint>
#include <string_view>
#include <vector>

namespace hush::ui {

class BidiParagraph {
 public:
  BidiParagraph(std::u32string_view text, bool rightToLeft);

  // Logical indices (within the paragraph) of the line [first, first+count)
  // in visual order, left to right.
  std::vector<int> visualOrder(int first, int count);
  // Whether the character at a logical index runs right to left.
  bool isRightToLeft(int index) const { return (levels_[static_cast<std::size_t>(index)] & 1) != 0; }
  // The character as drawn: brackets and the like mirrored inside
  // right-to-left runs.
  char32_t displayed(int index) const;

 private:
  std::u32string_view text_;
  std::vector<std::uint32_t> types_;
  std::vector<std::int8_t> levels_;  // as resolved for the paragraph
  std::uint32_t baseDir_ = 0;
};

}  // namespace hush::ui
