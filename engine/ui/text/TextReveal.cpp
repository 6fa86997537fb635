#include "engine/ui/text/TextReveal.h"

#include "engine/tween/RichTextReveal.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/text/TextLayout.h"
#include "engine/ui/text/UiText.h"

namespace hush::ui {

TweenHandle revealText(UiText& label, std::string text, float duration) {
  label.text = text;
  label.maxVisibleCharacters = 0;
  const std::string whole = label.richText ? RichTextReveal(text).full() : text;
  Ref<UiText> target(label);
  auto set = [target, whole](const std::string& shown) {
    UiText* t = target.get();
    if (!t) return;
    t->maxVisibleCharacters = shown == whole ? -1 : TextLayout::characterCount(shown, t->richText);
  };
  return tween::text(&label, std::move(set), label.richText ? whole : text, duration);
}

}  // namespace hush::ui
