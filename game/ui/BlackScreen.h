#pragma once
// Covers the whole screen with black and uncovers it again, one fade at a
// time: a request made while a fade runs is dropped, with its completion.
// Teleports and cut-scene cuts happen in the completion, behind black.

#include <functional>

#include "engine/core/Sequence.h"
#include "engine/ui/UiGroup.h"
#include "game/core/PersistentSingleton.h"

class BlackScreen : public PersistentSingleton<BlackScreen> {
 public:
  hush::Ref<hush::ui::UiGroup> canvasGroup;
  float fadeDuration = 0.2f;  // used when a request's duration is not above 0
  bool isFading = false;

  // To black over duration seconds, then onComplete (may be empty).
  void FadeIn(std::function<void()> onComplete, float duration);
  // Clear over duration seconds, then onComplete (may be empty).
  void FadeOut(std::function<void()> onComplete, float duration);
  // A black flash: black over 1 s, held 0.5 s, clear over 1 s.
  void Play();

 private:
  void fadeTo(float alpha, std::function<void()> onComplete, float duration);
  hush::Sequence WaitPlay();

  // The fade's own alpha, so a cover missing from the level keeps the timing.
  float alpha_ = 0.0f;
};
