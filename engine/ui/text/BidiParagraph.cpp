/*
 * Resolves embedding levels for a whole paragraph in the constructor, then answers per-line
 * questions from them. The character types, levels and base direction stored there feed
 * visualOrder(), while isRightToLeft() and displayed() read the levels alone. The text is held as
 * a view, so the caller's characters must outlive the object.
 */
#include "engine/ui/text/BidiParagraph.h"

#include <algorithm>
#include <numeric>

#include <fribidi.h>

namespace hush::ui {

// The vectors use plain integer types and are passed to FriBidi through reinterpret_cast, which
// needs equal element sizes.
static_assert(sizeof(FriBidiCharType) == sizeof(std::uint32_t));
static_assert(sizeof(FriBidiLevel) == sizeof(std::int8_t));
static_assert(sizeof(FriBidiChar) == sizeof(char32_t));

BidiParagraph::BidiParagraph(std::u32string_view text, bool rightToLeft) : text_(text) {
  const auto n = static_cast<FriBidiStrIndex>(text.size());
  types_.resize(text.size());
  levels_.assign(text.size(), rightToLeft ? 1 : 0);
  baseDir_ = rightToLeft ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
  if (n == 0) return;
  const auto* chars = reinterpret_cast<const FriBidiChar*>(text.data());
  auto* types = reinterpret_cast<FriBidiCharType*>(types_.data());
  fribidi_get_bidi_types(chars, n, types);
  std::vector<FriBidiBracketType> brackets(text.size());
  fribidi_get_bracket_types(chars, n, types, brackets.data());
  // In and out: FriBidi reads the requested direction and writes back the resolved one.
  FriBidiParType dir = baseDir_;
  if (fribidi_get_par_embedding_levels_ex(types, brackets.data(), n, &dir,
                                          reinterpret_cast<FriBidiLevel*>(levels_.data())) == 0)
    levels_.assign(text.size(), rightToLeft ? 1 : 0);  // out of memory: keep the base direction
  baseDir_ = dir;
}

// The range must lie within the paragraph. With levels 0 0 1 1 1, the line (0, 5) gives 0 1 4 3 2.
std::vector<int> BidiParagraph::visualOrder(int first, int count) {
  std::vector<int> order;
  if (count <= 0) return order;
  // The line's reordering may lower the levels of its trailing white space;
  // work on a copy so the paragraph's levels stay as resolved.
  std::vector<std::int8_t> levels = levels_;
  std::vector<FriBidiStrIndex> map(text_.size());
  // Starts as the identity over the whole paragraph, so the reordered entries are paragraph
  // indices, not line offsets.
  std::iota(map.begin(), map.end(), 0);
  // The NSM flag keeps combining marks after their base character once a right-to-left run is
  // reversed.
  const FriBidiLevel ok =
      fribidi_reorder_line(FRIBIDI_FLAG_REORDER_NSM, reinterpret_cast<const FriBidiCharType*>(types_.data()), count,
                           first, baseDir_, reinterpret_cast<FriBidiLevel*>(levels.data()), nullptr, map.data());
  order.assign(map.begin() + first, map.begin() + first + count);
  if (ok == 0) {
    // Out of memory: logical order, reversed for a right-to-left base.
    std::iota(order.begin(), order.end(), first);
    if (baseDir_ == FRIBIDI_PAR_RTL) std::reverse(order.begin(), order.end());
  }
  return order;
}

// In a right-to-left run '(' comes back as ')'; a character without a mirror image is returned
// unchanged. The index is not range-checked.
char32_t BidiParagraph::displayed(int index) const {
  const char32_t c = text_[static_cast<std::size_t>(index)];
  if (!isRightToLeft(index)) return c;
  FriBidiChar m = c;
  return fribidi_get_mirror_char(c, &m) ? static_cast<char32_t>(m) : c;
}

}  // namespace hush::ui
