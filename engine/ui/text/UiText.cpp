/*
 * Turns a text element's fields into glyph quads for the UI draw list. Drawing asks for a layout
 * at the context's scale, which is rebuilt only when a key made of the fields, size, font and
 * atlas generation differs from the key of the kept layout. The colour and the visible-character
 * count are not in the key, so fading or typing a text reuses its layout.
 */
#include "engine/ui/text/UiText.h"

#include <utility>

#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/text/FontSet.h"
#include "engine/ui/text/GlyphAtlas.h"

namespace hush::ui {

UiText::UiText() : fonts_(FontSet::standard()), atlas_(&GlyphAtlas::shared()) {}

void UiText::setFonts(std::shared_ptr<const FontSet> fonts, GlyphAtlas* atlas) {
  // Null arguments bring back the standard fonts and atlas. Neither pointer is part of the key, so
  // the kept layout has to be dropped by hand, as does the set built over the old fonts.
  fonts_ = fonts ? std::move(fonts) : FontSet::standard();
  atlas_ = atlas ? atlas : &GlyphAtlas::shared();
  withFont_.reset();
  withFontOf_ = nullptr;
  hasLayout_ = false;
}

const FontSet& UiText::fontsFor() {
  if (!font) return *fonts_;
  // The combined set is rebuilt only when the element's font changes.
  if (withFontOf_ != font.get() || !withFont_) {
    withFont_ = fonts_->withPrimary(font);
    withFontOf_ = font.get();
  }
  return *withFont_;
}

void UiText::fillKey(Key& k, float scale) {
  k.text.assign(text);
  k.fontSize = fontSize;
  k.lineSpacing = lineSpacing;
  k.scale = scale;
  k.bold = bold;
  k.wordWrap = wordWrap;
  k.rightToLeft = rightToLeft;
  k.richText = richText;
  k.alignment = alignment;
  k.verticalAlignment = verticalAlignment;
  RectTransform* r = rectTransform();
  // The rectangle in pixels: 200 by 50 units at scale 2 gives 400 by 100. Without a RectTransform
  // the size is zero.
  k.size = r ? r->size() * scale : Vec2(0, 0);
  k.font = font.get();
  k.atlasGeneration = atlas_->generation();
}

const TextLayoutResult& UiText::layout(float scale) {
  Key& k = probe_;
  fillKey(k, scale);
  if (hasLayout_ && k == key_) return layout_;
  TextLayoutOptions o;
  o.size = k.size;
  o.style.size = fontSize;
  o.style.bold = bold;
  o.style.color = {1, 1, 1, 1};  // the element's colour is applied when drawing
  o.scale = scale;
  o.align = alignment;
  o.verticalAlign = verticalAlignment;
  o.wrap = wordWrap;
  o.rightToLeft = rightToLeft;
  o.richText = richText;
  o.lineSpacing = lineSpacing;
  layout_ = TextLayout::build(std::string_view(text), o, fontsFor(), *atlas_);
  // The key was filled before the build, so it takes the generation the finished layout reports;
  // otherwise a build that moved it on would cause another one next time.
  k.atlasGeneration = layout_.atlasGeneration;
  // Swapping rather than copying keeps both strings' storage for reuse.
  std::swap(key_, probe_);
  hasLayout_ = true;
  return layout_;
}

void UiText::appendGeometry(UiGeometryContext& ctx) {
  const Color base = ctx.tint(color);
  if (base.a <= 0.0f || text.empty()) return;
  const TextLayoutResult& l = layout(ctx.scale);
  if (l.quads.empty()) return;

  // Layout pixels (origin top-left of the rectangle, +y down) onto the
  // element's on-screen quadrilateral, so rotation and scale apply to text.
  const Vec2 topLeft = ctx.corners[1];
  Vec2 ax = ctx.corners[2] - ctx.corners[1];
  Vec2 ay = ctx.corners[0] - ctx.corners[1];
  // One layout pixel along each edge of the quadrilateral; a zero size falls back to unit axes
  // instead of dividing by zero.
  ax = key_.size.x > 0.0f ? ax / key_.size.x : Vec2(1, 0);
  ay = key_.size.y > 0.0f ? ay / key_.size.y : Vec2(0, 1);
  auto map = [&](float x, float y) { return topLeft + ax * x + ay * y; };

  for (const GlyphQuad& q : l.quads) {
    if (maxVisibleCharacters >= 0 && q.charIndex >= maxVisibleCharacters) continue;
    // A colour tag replaces the element's colour but still fades with its alpha.
    const Color c = q.colorTag ? Color{q.color.r, q.color.g, q.color.b, q.color.a * base.a} : base;
    // The separate top and bottom shifts let a glyph slant. The corner order, from bottom left by
    // way of top left, must match the uvs below.
    const Vec2 corners[4] = {map(q.min.x + q.bottomShift, q.max.y), map(q.min.x + q.topShift, q.min.y),
                             map(q.max.x + q.topShift, q.min.y), map(q.max.x + q.bottomShift, q.max.y)};
    const Vec2 uvs[4] = {
        {q.uvMin.x, q.uvMax.y}, {q.uvMin.x, q.uvMin.y}, {q.uvMax.x, q.uvMin.y}, {q.uvMax.x, q.uvMax.y}};
    ctx.list.addQuad(corners, uvs, c, l.texture);
  }
}

HUSH_REGISTER_TYPES(registerUiTextTypes) {
  registry.component<UiText, UiGraphic>("UiText")
      .field("text", &UiText::text)
      .field("font", &UiText::font)
      .field("fontSize", &UiText::fontSize)
      .field("bold", &UiText::bold)
      .field("alignment", &UiText::alignment)
      .field("verticalAlignment", &UiText::verticalAlignment)
      .field("wordWrap", &UiText::wordWrap)
      .field("rightToLeft", &UiText::rightToLeft)
      .field("richText", &UiText::richText)
      .field("lineSpacing", &UiText::lineSpacing)
      .field("maxVisibleCharacters", &UiText::maxVisibleCharacters)
      .op("SetText", &UiText::setText)
      .op("SetRightToLeft", &UiText::setRightToLeft);
}

}  // namespace hush::ui
