#include "engine/ui/text/TextReveal.h"

#include <algorithm>
#include <array>

#include "engine/core/Utf8.h"
#include "engine/tween/RichTextReveal.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/text/TextSummary.h"
#include "engine/ui/text/UiText.h"

namespace hush::ui {

void RevealSteps::start(std::string_view text, bool richText) {
  richText_ = richText;
  scan_ = {};
  // Well formed text without tags is counted from its summary: every
  // character is a step but a mark on the one before it. Only a text with
  // marks is then walked, a step at a time as it types.
  const TextSummary summary = TextSummary::of(text);
  oneEach_ = false;
  if (summary.plain && !(richText && summary.hasTagStart)) {
    oneEach_ = summary.marks == 0;
    total_ = summary.codePoints - summary.marks + (summary.startsWithMark ? 1 : 0);
    return;
  }
  Scan whole;
  while (whole.pos < text.size())
    if (!skipTag(text, whole)) takeCharacter(text, whole, kNoStop);
  total_ = whole.steps;
}

bool RevealSteps::skipTag(std::string_view text, Scan& s) const {
  if (!richText_ || text[s.pos] != '<') return false;
  const std::size_t close = text.find_first_of("<>", s.pos + 1);
  if (close == std::string_view::npos || text[close] != '>') return false;
  // Tags are short: a body that does not fit cannot be one the label knows.
  std::array<char32_t, 64> body{};
  std::size_t n = 0;
  for (std::size_t i = s.pos + 1; i < close; ++n) {
    const utf8::Decoded d = utf8::decodeAt(text, i);
    if (n == body.size()) return false;
    body[n] = d.ok ? d.codePoint : U'\uFFFD';
    i += d.length > 0 ? d.length : 1;
  }
  if (!RichText::takeTag(std::u32string_view(body.data(), n), s.open)) return false;
  s.pos = close + 1;
  s.afterCharacter = false;
  return true;
}

bool RevealSteps::takeCharacter(std::string_view text, Scan& s, std::size_t stopAtStep) {
  const utf8::Decoded d = utf8::decodeAt(text, s.pos);
  const bool joins = s.afterCharacter && d.ok && RichTextReveal::isCombining(d.codePoint);
  if (!joins && s.steps == stopAtStep) return false;
  s.pos += d.length > 0 ? d.length : 1;
  ++s.characters;
  s.afterCharacter = true;
  if (!joins) ++s.steps;
  return true;
}

int RevealSteps::scanTo(std::string_view text, std::size_t n) {
  n = std::min(n, total_);
  if (n < scan_.steps || scan_.pos > text.size()) scan_ = {};
  // Up to the character that would begin step n + 1.
  while (scan_.pos < text.size() && (skipTag(text, scan_) || takeCharacter(text, scan_, n))) {
  }
  return scan_.characters;
}

TweenHandle revealText(UiText& label, float duration) {
  label.maxVisibleCharacters = 0;
  Ref<UiText> target(label);
  auto set = [target, steps = RevealSteps(label.text, label.richText),
              shown = static_cast<std::size_t>(-1)](float e) mutable {
    UiText* t = target.get();
    if (!t) return;
    const std::size_t total = steps.total();
    const std::size_t n = tween::revealedCount(e, total);
    if (n == shown) return;
    shown = n;
    t->maxVisibleCharacters = n == total ? -1 : steps.charactersIn(t->text, n);
  };
  return tween::to(
      &label, [] { return 0.0f; }, std::move(set), 1.0f, duration);
}

TweenHandle revealText(UiText& label, std::string text, float duration) {
  label.text = std::move(text);
  return revealText(label, duration);
}

}  // namespace hush::ui
