/*
 * Keeps an ordered list of faces, each a regular font with an optional bold, and picks the font
 * and glyph for each character. choose() tries primary faces, then faces matching the character's
 * script, then the rest, and pick() settles regular or bold. Line metrics take the largest value
 * over all regular fonts.
 */
#include "engine/ui/text/FontSet.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/core/Log.h"
#include "engine/ui/text/FontLocator.h"

namespace hush::ui {

namespace {

// Returns null on failure, so one bad font does not stop the others. A file that is found but
// fails to load is logged even when it is not required.
std::shared_ptr<Font> tryLoad(FontRole role, bool required) {
  const auto path = FontLocator::find(role);
  if (path.empty()) {
    if (required) log::error("Text: the font file '" + std::string(FontLocator::fileName(role)) + "' was not found.");
    return nullptr;
  }
  try {
    return Font::load(path);
  } catch (const std::exception& e) {
    log::error(std::string("Text: ") + e.what());
    return nullptr;
  }
}

}  // namespace

std::shared_ptr<FontSet> FontSet::standard() {
  // Built on the first call and shared by all callers, so a change made through the returned
  // pointer is seen by everyone.
  static std::shared_ptr<FontSet> set = [] {
    auto s = std::make_shared<FontSet>();
    if (auto arabic = tryLoad(FontRole::Arabic, true)) s->setArabic(arabic, tryLoad(FontRole::ArabicBold, false));
    if (auto latin = tryLoad(FontRole::Latin, true)) s->addLatin(latin, tryLoad(FontRole::LatinBold, false));
    if (auto fallback = tryLoad(FontRole::Fallback, true))
      s->addLatin(fallback, tryLoad(FontRole::FallbackBold, false));
    return s;
  }();
  return set;
}

void FontSet::setArabic(std::shared_ptr<Font> regular, std::shared_ptr<Font> bold) {
  if (!regular) return;
  // Drops the previous Arabic face so that the new one replaces it; a null regular font has
  // already returned and left it in place.
  faces_.erase(std::remove_if(faces_.begin(), faces_.end(), [](const Face& f) { return f.arabic; }), faces_.end());
  faces_.insert(faces_.begin(), Face{std::move(regular), std::move(bold), true});
}

void FontSet::addLatin(std::shared_ptr<Font> regular, std::shared_ptr<Font> bold) {
  if (regular) faces_.push_back(Face{std::move(regular), std::move(bold), false});
}

std::shared_ptr<FontSet> FontSet::withPrimary(std::shared_ptr<Font> primary) const {
  // Copies the face list but shares the fonts, leaving this set unchanged. A null primary gives a
  // plain copy.
  auto s = std::make_shared<FontSet>(*this);
  if (primary) s->faces_.insert(s->faces_.begin(), Face{std::move(primary), nullptr, false, true});
  return s;
}

// Includes the presentation forms, which already shaped text uses. Spaces and ASCII digits fall
// outside, so they prefer the non-Arabic faces.
bool FontSet::isArabicScript(char32_t c) {
  return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF) ||
         (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

// The last value is true only when bold was asked for but the regular font is used.
FontSet::Choice FontSet::pick(const Face& f, std::uint32_t regularGlyph, char32_t c, bool bold) const {
  if (bold && f.bold)
    if (std::uint32_t g = f.bold->glyphIndex(c)) return {f.bold.get(), g, false};
  return {f.regular.get(), regularGlyph, bold};
}

FontSet::Choice FontSet::choose(char32_t c, bool bold) const {
  if (faces_.empty()) return {};
  const bool arabic = isArabicScript(c);
  for (const Face& f : faces_)
    if (f.primary)
      if (std::uint32_t g = f.regular->glyphIndex(c)) return pick(f, g, c, bold);
  // Preferred script first, then every other face in order.
  for (int pass = 0; pass < 2; ++pass)
    for (const Face& f : faces_) {
      // For 'A', pass 0 skips the Arabic face and tries the others; pass 1 tries only the Arabic
      // one.
      if (f.primary || (f.arabic == arabic) != (pass == 0)) continue;
      if (std::uint32_t g = f.regular->glyphIndex(c)) return pick(f, g, c, bold);
    }
  // Nobody has it: the missing-glyph box of the font the character would use.
  for (const Face& f : faces_)
    if (!f.primary && f.arabic == arabic) return pick(f, 0, c, bold);
  // Reached when no ordinary face matches the script, such as an Arabic letter in a set holding
  // only Latin faces.
  return pick(faces_.front(), 0, c, bold);
}

float FontSet::ascender(int pixelSize) const {
  float a = 0.0f;
  for (const Face& f : faces_) a = std::max(a, f.regular->ascender(pixelSize));
  // An empty set still gets a usable line: at size 20 the defaults are 16 above and 4 below the
  // baseline.
  return a > 0.0f ? a : 0.8f * pixelSize;
}

float FontSet::descender(int pixelSize) const {
  float d = 0.0f;
  for (const Face& f : faces_) d = std::max(d, f.regular->descender(pixelSize));
  return d > 0.0f ? d : 0.2f * pixelSize;
}

}  // namespace hush::ui
