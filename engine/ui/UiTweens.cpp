/*
 * Each function hands the tween library a getter, a setter, an end value and a duration for one UI
 * component. The component's address is the tween's target, while the lambdas work through a
 * captured Ref that they test on every call. Once the component is gone, a getter yields a plain
 * default and a setter does nothing.
 */
#include "engine/ui/UiTweens.h"

#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiGraphic.h"
#include "engine/ui/UiGroup.h"

namespace hush::tween {

// The getters and setters hold weak references: the tween system drops a
// tween whose target is gone, and these never touch a dead component.

TweenHandle colorTo(ui::UiGraphic& graphic, const Color& color, float duration) {
  Ref<ui::UiGraphic> g(graphic);
  return to(&graphic, std::function<Color()>([g] { return g ? g->color : Color{}; }),
            std::function<void(const Color&)>([g](const Color& c) {
              // Replaces all four channels, so a fadeTo running on the same graphic would compete
              // with this tween for alpha.
              if (g) g->color = c;
            }),
            color, duration);
}

TweenHandle fadeTo(ui::UiGraphic& graphic, float alpha, float duration) {
  Ref<ui::UiGraphic> g(graphic);
  return to(&graphic, std::function<float()>([g] { return g ? g->color.a : 0.0f; }),
            std::function<void(float)>([g](float a) {
              if (g) g->color.a = a;
            }),
            alpha, duration);
}

TweenHandle fadeTo(ui::UiGroup& group, float alpha, float duration) {
  Ref<ui::UiGroup> g(group);
  return to(&group, std::function<float()>([g] { return g ? g->alpha : 0.0f; }),
            std::function<void(float)>([g](float a) {
              // Writes the group's own alpha; the colours of the graphics below it are left as
              // they are.
              if (g) g->alpha = a;
            }),
            alpha, duration);
}

TweenHandle anchorMoveTo(ui::RectTransform& rect, const Vec2& anchoredPosition, float duration) {
  Ref<ui::RectTransform> r(rect);
  return to(&rect, std::function<Vec2()>([r] { return r ? r->getAnchoredPosition() : Vec2{}; }),
            std::function<void(const Vec2&)>([r](const Vec2& p) {
              // Goes through the setter rather than a field, so whatever else it does happens at
              // each step.
              if (r) r->setAnchoredPosition(p);
            }),
            anchoredPosition, duration);
}

}  // namespace hush::tween
