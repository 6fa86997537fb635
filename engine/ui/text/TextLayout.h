#pragma once
// Text layout as a function: UTF-8 text and options in, positioned glyph
// quads out. Steps: rich-text tags out, paragraphs at line feeds, bidi levels
// per paragraph, word wrapping in logical order, then each line reordered to
// visual order and aligned. In right-to-left mode the paragraphs run right
// to left, so shaped Persian text in logical order reads correctly while
// Latin words and numbers inside it keep their own order.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/level/Image.h"
#include "engine/math/Math.h"
#include "engine/ui/text/RichText.h"

namespace hush::ui {

class FontSet;
class GlyphAtlas;

enum class TextAlign { Left, Center, Right, Justified };
enum class TextVerticalAlign { Top, Middle, Bottom };

struct TextLayoutOptions {
  Vec2 size{0, 0};     // the rectangle in pixels; a width of 0 or less never wraps
  TextStyle style;     // outside every tag; style.size in canvas units
  float scale = 1.0f;  // pixels per canvas unit
  TextAlign align = TextAlign::Left;
  TextVerticalAlign verticalAlign = TextVerticalAlign::Top;
  bool wrap = true;
  bool rightToLeft = false;
  bool richText = true;
  float lineSpacing = 1.0f;       // multiple of the natural line height
  int maxVisibleCharacters = -1;  // characters (tags excluded) past this are not drawn; -1 all
};

struct GlyphQuad {
  // Pixels from the rectangle's top-left, +y down. Italic glyphs lean: the
  // top edge is shifted right by topShift, the bottom edge by bottomShift.
  Vec2 min{0, 0}, max{0, 0};
  float topShift = 0.0f, bottomShift = 0.0f;
  Vec2 uvMin{0, 0}, uvMax{0, 0};
  Color color;
  bool colorTag = false;  // color set by a <color> tag rather than the text's own
  char32_t c = 0;         // as drawn (mirrored in right-to-left runs)
  int charIndex = 0;      // the character's logical position in the text, tags excluded
  int line = 0;
};

struct TextLine {
  int first = 0, count = 0;  // logical character range, white space at a wrap left out
  float top = 0, baseline = 0, height = 0;
  float left = 0, width = 0;  // pixels, after alignment
};

struct TextLayoutResult {
  std::vector<GlyphQuad> quads;  // lines top to bottom, each left to right
  std::vector<TextLine> lines;
  Vec2 contentSize{0, 0};          // widest line, total height
  int characterCount = 0;          // tags excluded
  std::shared_ptr<Image> texture;  // the atlas the quads sample
  std::uint64_t atlasGeneration = 0;
};

class TextLayout {
 public:
  static TextLayoutResult build(std::string_view utf8, const TextLayoutOptions& options, const FontSet& fonts,
                                GlyphAtlas& atlas);
  static TextLayoutResult build(std::u32string_view text, const TextLayoutOptions& options, const FontSet& fonts,
                                GlyphAtlas& atlas);

  // UTF-8 to code points; each broken sequence becomes one U+FFFD.
  static std::u32string decode(std::string_view utf8);
  // Characters a text shows (tags excluded when richText), as charIndex counts them.
  static int characterCount(std::string_view utf8, bool richText);
};

}  // namespace hush::ui
