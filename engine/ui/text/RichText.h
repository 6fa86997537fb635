#pragma once
// Rich-text tags inside a text: <color=#RRGGBB>, <color=#RRGGBBAA>,
// <color=name>, <b>, <i>, <size=N> (or N%), each closed by its end tag
// (</color>, </b>, </i>, </size>). Tags nest; each end tag closes the latest
// open tag of its kind, and tags left open run to the end of the text.
// Anything that is not a well-formed known tag, an end tag with nothing to
// close included, is shown as text.
//
// The tags are taken out before line breaking and right-to-left reordering,
// so they never split the characters around them.

#include <string_view>
#include <vector>

#include "engine/math/Math.h"

namespace hush::ui {

struct TextStyle {
  Color color{1, 1, 1, 1};
  float size = 36.0f;
  bool bold = false;
  bool italic = false;
  bool colorTag = false;  // color comes from a <color> tag
  bool operator==(const TextStyle&) const = default;
};

struct StyledChar {
  char32_t c = 0;
  TextStyle style;
};

class RichText {
 public:
  // base is the style outside every tag. A tag's colour replaces the base's
  // colour, its alpha multiplied by the base's alpha so that fading the
  // whole text fades the coloured spans too.
  static std::vector<StyledChar> parse(std::u32string_view text, const TextStyle& base);
  // No tags: every character in the base style.
  static std::vector<StyledChar> plain(std::u32string_view text, const TextStyle& base);

  // Tags of each kind open at a point of a text, for a caller that walks
  // the tags without styling the characters (a text reveal counting them).
  struct OpenTags {
    int color = 0, size = 0, bold = 0, italic = 0;
  };
  // True when the text between '<' and '>' is a tag parse would take out of
  // a text with `open` tags before it; then `open` counts it.
  static bool takeTag(std::u32string_view body, OpenTags& open);

  // "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" or a colour name; false if none.
  static bool parseColor(std::u32string_view value, Color& out);
};

}  // namespace hush::ui
