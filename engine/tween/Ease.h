#pragma once
// Easing curves: map a tween's linear progress 0..1 to eased progress.
// Every curve gives exactly 0 at 0 and exactly 1 at 1; back and elastic
// overshoot in between.

namespace hush {

enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

// The curve of every tween that sets none.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

namespace ease {
// t is clamped to 0..1.
float evaluate(Ease curve, float t);
// "OutQuad" and so on, as level data writes them.
const char* name(Ease curve);
}  // namespace ease

}  // namespace hush
