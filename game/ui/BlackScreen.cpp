/*
 * Both fades go through fadeTo, which differs only in its target alpha: it sets isFading, runs one
 * tween from the present alpha and releases isFading just before the completion. Play joins a fade
 * to black and a fade back by waiting on the clock, not on completions.
 */
#include "game/ui/BlackScreen.h"

#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"

using namespace hush;

void BlackScreen::FadeIn(std::function<void()> onComplete, float duration) {
  fadeTo(1.0f, std::move(onComplete), duration);
}

void BlackScreen::FadeOut(std::function<void()> onComplete, float duration) {
  fadeTo(0.0f, std::move(onComplete), duration);
}

void BlackScreen::fadeTo(float target, std::function<void()> onComplete, float duration) {
  if (isFading) return;
  isFading = true;
  if (duration <= 0.0f) duration = fadeDuration;
  if (!canvasGroup) log::error("BlackScreen: no black cover is assigned; the fade is invisible.");
  // Starts from the cover's real alpha: a cover standing at 0.4 goes on from 0.4 without a jump.
  alpha_ = canvasGroup ? canvasGroup->alpha : alpha_;
  Ref<BlackScreen> self(this);
  tween::to(
      this, [self] { return self ? (self->canvasGroup ? self->canvasGroup->alpha : self->alpha_) : 0.0f; },
      [self](float a) {
        if (!self) return;
        self->alpha_ = a;
        if (self->canvasGroup) self->canvasGroup->alpha = a;
      },
      target, duration)
      .onComplete([self, onComplete = std::move(onComplete)] {
        if (!self) return;
        // Cleared first, so the completion may ask for the next fade.
        self->isFading = false;
        if (onComplete) onComplete();
      });
}

void BlackScreen::Play() { startSequence(WaitPlay()); }

Sequence BlackScreen::WaitPlay() {
  FadeIn(nullptr, 1.0f);
  // Counted from the start of the fade: black at 1.0 s, fade-out at 1.5 s, clear at 2.5 s. A wait
  // shorter than the first fade would get FadeOut dropped.
  co_await seconds(1.5f);
  FadeOut(nullptr, 1.0f);
}

HUSH_REGISTER_TYPES(registerBlackScreen) {
  auto b = registry.component<BlackScreen>("BlackScreen");
  registerSingletonFields(b);
  b.field("canvasGroup", &BlackScreen::canvasGroup)
      .field("fadeDuration", &BlackScreen::fadeDuration)
      .op("Play", &BlackScreen::Play)
      .call<float>("FadeIn", [](BlackScreen& s, float d) { s.FadeIn(nullptr, d); })
      .call<float>("FadeOut", [](BlackScreen& s, float d) { s.FadeOut(nullptr, d); });
}
