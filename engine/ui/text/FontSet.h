#pragma once
// The fonts text is drawn with, chosen per character: Arabic-script
// characters from the Arabic font (Noto Naskh Arabic, which has the
// presentation forms), everything else from the Latin font (Noto Sans), then
// the fallback (DejaVu Sans) and last whichever font has the glyph. Bold uses
// the bold files when present, else an emboldened regular glyph.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/ui/text/Font.h"

namespace hush::ui {

class FontSet {
 public:
  struct Choice {
    const Font* font = nullptr;  // null only when the set has no font at all
    std::uint32_t glyph = 0;     // 0: the font's missing-glyph box
    bool fauxBold = false;
  };

  FontSet() = default;
  // The fonts found by FontLocator; missing files are left out (logged once).
  static std::shared_ptr<FontSet> standard();

  // A designer's font tried first for every character, with this set behind
  // it for whatever the font lacks.
  std::shared_ptr<FontSet> withPrimary(std::shared_ptr<Font> primary) const;

  // Fonts in order of preference; a null bold font means faux bold.
  void setArabic(std::shared_ptr<Font> regular, std::shared_ptr<Font> bold);
  void addLatin(std::shared_ptr<Font> regular, std::shared_ptr<Font> bold);

  Choice choose(char32_t c, bool bold) const;
  bool empty() const { return faces_.empty(); }

  // Line box of the set at a pixel size: the largest of its fonts.
  float ascender(int pixelSize) const;
  float descender(int pixelSize) const;

  static bool isArabicScript(char32_t c);

 private:
  struct Face {
    std::shared_ptr<Font> regular, bold;
    bool arabic = false;
    bool primary = false;  // tried first whatever the script
  };
  Choice pick(const Face& f, std::uint32_t regularGlyph, char32_t c, bool bold) const;
  std::vector<Face> faces_;  // Arabic first when present, then Latin in order
};

}  // namespace hush::ui
