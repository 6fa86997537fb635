#pragma once
// A text element: the text laid out in its rectangle with the standard font
// set, drawn from the shared glyph atlas. Right-to-left mode runs paragraphs
// right to left for Persian text that arrives shaped in logical order.

#include <memory>
#include <string>

#include "engine/reflect/Codec.h"
#include "engine/ui/UiGraphic.h"
#include "engine/ui/text/Font.h"
#include "engine/ui/text/TextLayout.h"

namespace hush::ui {

class Font;
class FontSet;
class GlyphAtlas;

class UiText : public UiGraphic {
 public:
  UiText();

  std::string text;
  // A font file of the level's own, tried first; the standard fonts stand
  // behind it for characters it lacks. Null: the standard fonts.
  std::shared_ptr<Font> font;
  float fontSize = 36.0f;  // canvas units
  bool bold = false;
  TextAlign alignment = TextAlign::Left;
  TextVerticalAlign verticalAlignment = TextVerticalAlign::Top;
  bool wordWrap = true;
  bool rightToLeft = false;
  bool richText = true;
  float lineSpacing = 1.0f;
  // Characters (tags excluded) past this count are not drawn; -1 shows all.
  // Text reveals type through it, so the lines never move while typing.
  int maxVisibleCharacters = -1;

  void setText(std::string value) { text = std::move(value); }
  void setRightToLeft(bool on) { rightToLeft = on; }

  // The layout for the element's rectangle at a scale (pixels per canvas
  // unit); cached until a field, the size or the atlas changes.
  const TextLayoutResult& layout(float scale = 1.0f);
  // Characters in the text, tags excluded.
  int characterCount() { return layout().characterCount; }

  void appendGeometry(UiGeometryContext& ctx) override;

  // Fonts and atlas; the standard ones unless a test or tool swaps them.
  void setFonts(std::shared_ptr<const FontSet> fonts, GlyphAtlas* atlas);

 private:
  struct Key {
    std::string text;
    float fontSize = 0, lineSpacing = 0, scale = 0;
    bool bold = false, wordWrap = false, rightToLeft = false, richText = false;
    TextAlign alignment{};
    TextVerticalAlign verticalAlignment{};
    Vec2 size{0, 0};
    const Font* font = nullptr;
    std::uint64_t atlasGeneration = 0;
    bool operator==(const Key&) const = default;
  };
  // The fields as they are now, into `k`, reusing its text's storage.
  void fillKey(Key& k, float scale);

  const FontSet& fontsFor();

  std::shared_ptr<const FontSet> fonts_;
  std::shared_ptr<const FontSet> withFont_;  // fonts_ behind `font`
  const Font* withFontOf_ = nullptr;
  GlyphAtlas* atlas_ = nullptr;
  Key key_;
  // The key compared each draw, kept so that a long text is not copied anew
  // every frame (a subtitle typing draws every frame).
  Key probe_;
  bool hasLayout_ = false;
  TextLayoutResult layout_;
};

}  // namespace hush::ui

HUSH_REFLECT_ENUM(hush::ui::TextAlign, {"Left", hush::ui::TextAlign::Left}, {"Center", hush::ui::TextAlign::Center},
                  {"Right", hush::ui::TextAlign::Right}, {"Justified", hush::ui::TextAlign::Justified})
HUSH_REFLECT_ENUM(hush::ui::TextVerticalAlign, {"Top", hush::ui::TextVerticalAlign::Top},
                  {"Middle", hush::ui::TextVerticalAlign::Middle}, {"Bottom", hush::ui::TextVerticalAlign::Bottom})
