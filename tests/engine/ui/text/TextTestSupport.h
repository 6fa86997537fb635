#pragma once
// Shared pieces of the text tests: a shaped Persian sample in presentation
// forms, and helpers to read a layout in visual order.

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ui/text/FontSet.h"
#include "engine/ui/text/GlyphAtlas.h"
#include "engine/ui/text/TextLayout.h"

namespace hush::ui::testing {

// "سلام" as a shaper hands it over: seen initial, lam medial, alef final,
// meem isolated, in logical order.
inline const std::u32string kSalam = U"\uFEB3\uFEE0\uFE8E\uFEE1";
// "کتاب" (keheh initial as kaf, teh medial, alef final, beh isolated).
inline const std::u32string kKetab = U"\uFEDB\uFE98\uFE8E\uFE8F";
// "من" (meem initial, noon final).
inline const std::u32string kMan = U"\uFEE3\uFEE6";

inline TextLayoutResult layoutOf(std::u32string_view text, TextLayoutOptions o = {}) {
  return TextLayout::build(text, o, *FontSet::standard(), GlyphAtlas::shared());
}

inline TextLayoutOptions rtlOptions(float width = 0.0f) {
  TextLayoutOptions o;
  o.rightToLeft = true;
  o.size = {width, 0};
  o.style.size = 32;
  return o;
}

// The quad drawn for a logical character index, or null.
inline const GlyphQuad* quadOf(const TextLayoutResult& r, int charIndex) {
  for (const GlyphQuad& q : r.quads)
    if (q.charIndex == charIndex) return &q;
  return nullptr;
}

inline float centreX(const GlyphQuad& q) { return (q.min.x + q.max.x) * 0.5f; }

// Logical indices of the drawn characters in visual order (left to right, line by line).
inline std::vector<int> visualIndices(const TextLayoutResult& r) {
  std::vector<int> out;
  for (const GlyphQuad& q : r.quads) out.push_back(q.charIndex);
  return out;
}

inline std::u32string drawnText(const TextLayoutResult& r) {
  std::u32string s;
  for (const GlyphQuad& q : r.quads) s.push_back(q.c);
  return s;
}

}  // namespace hush::ui::testing
