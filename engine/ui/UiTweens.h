#pragma once
// Tweens of user-interface values, on top of the tween library. Each uses the
// component it changes as its target, so tween::kill(&image) and
// tween::isTweening(&group) find them.

#include "engine/math/Math.h"
#include "engine/tween/TweenHandle.h"

namespace hush::ui {
class UiGraphic;
class UiGroup;
class RectTransform;
}  // namespace hush::ui

namespace hush::tween {

// An image's (or any graphic's) colour, alpha included.
TweenHandle colorTo(ui::UiGraphic& graphic, const Color& color, float duration);
// A graphic's alpha only; its colour stays free.
TweenHandle fadeTo(ui::UiGraphic& graphic, float alpha, float duration);
// A group's alpha (everything below it).
TweenHandle fadeTo(ui::UiGroup& group, float alpha, float duration);
TweenHandle anchorMoveTo(ui::RectTransform& rect, const Vec2& anchoredPosition, float duration);

}  // namespace hush::tween
