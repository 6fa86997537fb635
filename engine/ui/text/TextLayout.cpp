/*
 * Lays out text in two phases. The first depends on fonts only: characters are styled, split into
 * paragraphs, measured and wrapped into lines, all by logical index, and each line then gets its
 * visual order. The second aligns the lines, walks them in visual order and asks the atlas for
 * each glyph, and is repeated if the atlas changed meanwhile. The arrays for characters, styles
 * and measurements share one index, which is also the one reported in the quads.
 */
#include "engine/ui/text/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/Utf8.h"
#include "engine/ui/text/BidiParagraph.h"
#include "engine/ui/text/FontSet.h"
#include "engine/ui/text/GlyphAtlas.h"

namespace hush::ui {

namespace {

// Sideways pixels per pixel above the baseline: a glyph edge 20 pixels up moves 4 to the right.
constexpr float kItalicSlope = 0.2f;

// Where a line may break; these take space but draw nothing.
bool isBreakSpace(char32_t c) {
  // U+2007 is left out because Unicode defines it as a non-breaking space. U+200B is also in
  // isInvisible(), so it permits a break but has no width.
  return c == U' ' || c == U'\t' || c == 0x200B || c == 0x3000 || (c >= 0x2000 && c <= 0x200A && c != 0x2007);
}

// Formatting characters: they steer the bidi algorithm or joining, but have
// no width and no glyph.
bool isInvisible(char32_t c) {
  return c == U'\r' || c == U'\n' || c == 0x00AD || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x2069) || c == 0xFEFF;
}

// The lower bound keeps tiny text from reaching size 0, and the upper one fits the 15 bits the
// atlas key has for the size.
int pixelSize(float size, float scale) {
  const float px = std::round(size * scale);
  return static_cast<int>(std::clamp(px, 1.0f, 1024.0f));
}

struct Measured {
  FontSet::Choice choice;
  int px = 1;
  float advance = 0.0f;
};

struct Line {
  int first = 0, count = 0;
  float width = 0.0f;
  int px = 1;
  bool endsParagraph = false;
  std::vector<int> visual;  // global character indices, left to right
};

}  // namespace

std::u32string TextLayout::decode(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const utf8::Decoded d = utf8::decodeAt(s, i);
    out.push_back(d.ok ? d.codePoint : U'\uFFFD');
    // Advances at least one byte, so a zero length from the decoder cannot loop forever.
    i += d.length > 0 ? d.length : 1;
  }
  return out;
}

int TextLayout::characterCount(std::string_view utf8, bool richText) {
  // The default base style is enough here, as styles don't affect which tags are recognised.
  const std::u32string text = decode(utf8);
  return richText ? static_cast<int>(RichText::parse(text, {}).size()) : static_cast<int>(text.size());
}

TextLayoutResult TextLayout::build(std::string_view utf8, const TextLayoutOptions& options, const FontSet& fonts,
                                   GlyphAtlas& atlas) {
  const std::u32string text = decode(utf8);
  return build(std::u32string_view(text), options, fonts, atlas);
}

TextLayoutResult TextLayout::build(std::u32string_view input, const TextLayoutOptions& options, const FontSet& fonts,
                                   GlyphAtlas& atlas) {
  TextLayoutResult result;
  result.texture = atlas.image();
  result.atlasGeneration = atlas.generation();

  const std::vector<StyledChar> styled =
      options.richText ? RichText::parse(input, options.style) : RichText::plain(input, options.style);
  const int n = static_cast<int>(styled.size());
  result.characterCount = n;
  std::u32string chars(styled.size(), U'\0');
  for (int i = 0; i < n; ++i) chars[i] = styled[i].c;

  // Paragraphs (split at line feeds) and their bidi levels. Characters that
  // mirror inside right-to-left runs are measured and drawn mirrored.
  struct Paragraph {
    // The end excludes the line feed. "a\nb" gives 0 to 1 and 2 to 3, and a text that is empty or
    // ends in a line feed still gets a final empty paragraph, and so a line.
    int start, end;
    BidiParagraph bidi;
  };
  std::vector<Paragraph> paragraphs;
  // Drawing and measuring use these mirrored characters, while break and visibility tests stay on
  // the originals.
  std::vector<char32_t> shown(chars.begin(), chars.end());
  for (int ps = 0;;) {
    int pe = ps;
    while (pe < n && chars[pe] != U'\n') ++pe;
    paragraphs.push_back({ps, pe, BidiParagraph(std::u32string_view(chars).substr(ps, pe - ps), options.rightToLeft)});
    for (int k = ps; k < pe; ++k) shown[k] = paragraphs.back().bidi.displayed(k - ps);
    if (pe == n) break;
    ps = pe + 1;
  }

  // Measure every character with the font that will draw it.
  std::vector<Measured> m(styled.size());
  // Line heights come from the fonts this text really uses, so an unused tall font in the set
  // doesn't spread the lines. The whole set counts only when nothing was measured with a font.
  std::vector<const Font*> used;
  for (int i = 0; i < n; ++i) {
    const char32_t c = shown[i];
    Measured& me = m[i];
    // Set before the skips below, because an empty line takes its height from the size of the line
    // feed or another character without a glyph.
    me.px = pixelSize(styled[i].style.size, options.scale);
    if (isInvisible(c)) continue;
    me.choice = fonts.choose(c == U'\t' ? U' ' : c, styled[i].style.bold);
    if (!me.choice.font) continue;
    me.advance = me.choice.font->advance(me.choice.glyph, me.px);
    if (me.choice.fauxBold) me.advance += Font::emboldenWidth(me.px);
    if (c == U'\t') me.advance *= 4.0f;
    if (std::find(used.begin(), used.end(), me.choice.font) == used.end()) used.push_back(me.choice.font);
  }
  auto ascender = [&](int px) {
    if (used.empty()) return fonts.ascender(px);
    float a = 0.0f;
    for (const Font* f : used) a = std::max(a, f->ascender(px));
    return a;
  };
  auto descender = [&](int px) {
    if (used.empty()) return fonts.descender(px);
    float d = 0.0f;
    for (const Font* f : used) d = std::max(d, f->descender(px));
    return d;
  };

  const float maxWidth =
      options.wrap && options.size.x > 0.0f ? options.size.x : std::numeric_limits<float>::infinity();
  const int basePx = pixelSize(options.style.size, options.scale);
  std::vector<Line> lines;
  // Paragraphs, each wrapped in logical order, then each line reordered.
  for (Paragraph& para : paragraphs) {
    const int ps = para.start, pe = para.end;
    const std::size_t firstLine = lines.size();
    auto emit = [&](int first, int end, float width) {
      Line l;
      l.first = first;
      l.count = std::max(0, end - first);
      l.width = width;
      l.px = 0;
      for (int k = first; k < end; ++k) l.px = std::max(l.px, m[k].px);
      // A line without characters borrows the size of the character at its start, else of the last
      // one, else the base size, so blank lines keep a height.
      if (l.px == 0) l.px = first < n ? m[first].px : (n > 0 ? m[n - 1].px : basePx);
      lines.push_back(std::move(l));
    };

    // Here ls is the line's first character and lw its width up to the last word. Spaces are held
    // back in spaceW until another word joins the line, so those at a wrap count for nothing. With
    // a limit of 100, words of 40, 50 and 30 and spaces of 10, the first two fill exactly 100 and
    // stay together; the third would make 140 and starts a new line.
    int ls = ps, spaceStart = ps;
    float lw = 0.0f, spaceW = 0.0f;
    bool lineHasWord = false, pendingSpace = false;
    for (int i = ps; i < pe;) {
      int j = i;
      float w = 0.0f;
      if (isBreakSpace(chars[i])) {
        while (j < pe && isBreakSpace(chars[j])) w += m[j++].advance;
        if (!pendingSpace) spaceStart = i;
        pendingSpace = true;
        spaceW += w;
        i = j;
        continue;
      }
      while (j < pe && !isBreakSpace(chars[j])) w += m[j++].advance;
      if (lineHasWord && lw + spaceW + w > maxWidth) {
        emit(ls, spaceStart, lw);
        ls = i;
        lw = spaceW = 0.0f;
        lineHasWord = false;
      }
      // At the start of a paragraph this keeps leading spaces as an indent.
      lw += spaceW;
      spaceW = 0.0f;
      pendingSpace = false;
      if (!lineHasWord && lw + w > maxWidth) {
        // Longer than a whole line: break inside the word.
        for (int k = i; k < j; ++k) {
          // The test on ls puts at least one character on each line, even if it alone is wider
          // than the limit; without it empty lines would be emitted.
          if (k > ls && lw + m[k].advance > maxWidth) {
            emit(ls, k, lw);
            ls = k;
            lw = 0.0f;
          }
          lw += m[k].advance;
        }
      } else {
        lw += w;
      }
      lineHasWord = true;
      i = j;
    }
    // Runs for empty paragraphs too, so lines.back() below exists. A paragraph of spaces alone
    // becomes a line of count 0.
    emit(ls, pendingSpace ? spaceStart : pe, lw);
    lines.back().endsParagraph = true;

    for (std::size_t li = firstLine; li < lines.size(); ++li) {
      Line& l = lines[li];
      // The bidi object counts from the paragraph's start, so the offset is taken off going in and
      // added back coming out.
      for (int idx : para.bidi.visualOrder(l.first - ps, l.count)) l.visual.push_back(ps + idx);
    }
  }

  // Vertical placement.
  float totalHeight = 0.0f, widest = 0.0f;
  std::vector<float> heights(lines.size());
  for (std::size_t li = 0; li < lines.size(); ++li) {
    heights[li] = (ascender(lines[li].px) + descender(lines[li].px)) * options.lineSpacing;
    totalHeight += heights[li];
    widest = std::max(widest, lines[li].width);
  }
  const float boxWidth = options.size.x > 0.0f ? options.size.x : widest;
  const float boxHeight = options.size.y > 0.0f ? options.size.y : totalHeight;
  float y0 = 0.0f;
  if (options.verticalAlign == TextVerticalAlign::Middle) y0 = (boxHeight - totalHeight) * 0.5f;
  if (options.verticalAlign == TextVerticalAlign::Bottom) y0 = boxHeight - totalHeight;
  result.contentSize = {widest, totalHeight};

  // Glyphs. An atlas that grows or starts over while glyphs are added makes
  // the coordinates handed out so far stale: place them again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    // Compared at the end of the pass. After mere growth the glyphs are still cached, so the next
    // pass normally settles; the attempt limit ends the loop if the atlas keeps changing.
    const std::uint64_t generation = atlas.generation();
    result.quads.clear();
    result.lines.clear();
    float y = y0;
    for (std::size_t li = 0; li < lines.size(); ++li) {
      const Line& l = lines[li];
      const float natural = ascender(l.px) + descender(l.px);
      TextLine out;
      out.first = l.first;
      out.count = l.count;
      out.top = y;
      out.height = heights[li];
      // Extra line spacing is split evenly above and below: a natural height of 40 at spacing 1.5
      // gives 60, so the text sits 10 lower.
      out.baseline = y + (heights[li] - natural) * 0.5f + ascender(l.px);

      int spaces = 0;
      for (int k = l.first; k < l.first + l.count; ++k) spaces += isBreakSpace(chars[k]) ? 1 : 0;
      float extra = 0.0f, x0 = 0.0f;
      TextAlign align = options.align;
      if (align == TextAlign::Justified) {
        // Slack is shared among the spaces: a box of 200, a line of 170 and three spaces give 10
        // each. The last line of a paragraph, or one without spaces, falls back to the reading
        // side.
        if (!l.endsParagraph && spaces > 0 && std::isfinite(maxWidth))
          extra = std::max(0.0f, boxWidth - l.width) / spaces;
        else
          align = options.rightToLeft ? TextAlign::Right : TextAlign::Left;
      }
      if (align == TextAlign::Right) x0 = boxWidth - l.width;
      if (align == TextAlign::Center) x0 = (boxWidth - l.width) * 0.5f;
      out.left = x0;
      out.width = l.width + extra * spaces;

      float pen = x0;
      // Whole-pixel positions keep bitmap pixels aligned with the rectangle's grid. The pen itself
      // stays unrounded so that rounding errors don't add up along the line.
      const float baseline = std::round(out.baseline);
      for (int k : l.visual) {
        const Measured& me = m[k];
        if (isBreakSpace(chars[k])) {
          pen += me.advance + extra;
          continue;
        }
        if (me.choice.font && !isInvisible(chars[k]) &&
            (options.maxVisibleCharacters < 0 || k < options.maxVisibleCharacters)) {
          // The values are copied into the quad at once, since the next glyph() call may
          // invalidate the reference.
          const GlyphAtlas::Glyph& g = atlas.glyph(*me.choice.font, me.choice.glyph, me.px, me.choice.fauxBold);
          if (g.width > 0 && g.height > 0) {
            GlyphQuad q;
            q.min = {std::round(pen) + g.left, baseline - g.top};
            q.max = q.min + Vec2(g.width, g.height);
            if (styled[k].style.italic) {
              // Below the baseline the difference is negative, so descenders lean left.
              q.topShift = kItalicSlope * (baseline - q.min.y);
              q.bottomShift = kItalicSlope * (baseline - q.max.y);
            }
            q.uvMin = g.uvMin;
            q.uvMax = g.uvMax;
            q.color = styled[k].style.color;
            q.colorTag = styled[k].style.colorTag;
            q.c = shown[k];
            q.charIndex = k;
            q.line = static_cast<int>(li);
            result.quads.push_back(q);
          }
        }
        // Hidden characters advance as well, so text revealed step by step does not shift.
        pen += me.advance;
      }
      result.lines.push_back(out);
      y += heights[li];
    }
    if (generation == atlas.generation()) break;
  }
  result.atlasGeneration = atlas.generation();
  result.texture = atlas.image();
  return result;
}

}  // namespace hush::ui
