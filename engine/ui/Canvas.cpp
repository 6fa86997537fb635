/*
 * Works out how many screen pixels one canvas unit covers, then writes the canvas's transform and
 * rectangle to match. The same factor divides the screen in size and scales the transform in
 * fitToScreen, so units times scale give back the screen's pixels. Creation makes sure a rectangle
 * exists before the first fit, and enabling or disabling tells the UI system, if the world has
 * one.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace hush::ui {

float Canvas::scaleFactor() const {
  // A canvas in the scene has no screen to fit; its text rasterises at one pixel a unit.
  if (worldSpace) return 1.0f;
  const auto& screen = world().screen();
  // Guards the divisions and logarithms below; the fallback of 1 also keeps callers that divide by
  // the factor from dividing by zero.
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.width <= 0 || screen.height <= 0) return 1.0f;
  // For a 3840 by 1080 screen and a 1920 by 1080 reference, logW is 1 and logH is 0; a match of
  // 0.5 gives 2^0.5, about 1.41.
  float logW = std::log2(screen.width / referenceResolution.x);
  float logH = std::log2(screen.height / referenceResolution.y);
  float m = math::clamp01(matchWidthOrHeight);
  return std::exp2(logW + (logH - logW) * m);
}

Vec2 Canvas::size() const {
  if (worldSpace) return worldSize;
  const auto& screen = world().screen();
  const float s = scaleFactor();
  return {float(screen.width) / s, float(screen.height) / s};
}

void Canvas::fitToScreen() {
  // Only the rectangle is written here; the transform keeps the placement the scene gave it.
  if (worldSpace) {
    if (auto* r = object().getComponent<RectTransform>()) {
      r->pivot = {0.5f, 0.5f};
      r->anchorMin = r->anchorMax = {0.5f, 0.5f};
      r->anchoredPosition = {0, 0};
      r->sizeDelta = worldSize;
    }
    return;
  }
  const auto& screen = world().screen();
  float s = scaleFactor();
  Transform& t = transform();
  Vec3 pos{screen.width * 0.5f, screen.height * 0.5f, 0.0f};
  Vec3 scale{s, s, 1.0f};
  if (object().parent()) {
    // A canvas below another object still covers the screen.
    if (t.position() != pos) t.setPosition(pos);
  } else if (t.localPosition() != pos) {
    t.setLocalPosition(pos);
  }
  if (t.localRotation() != Quat{1, 0, 0, 0}) t.setLocalRotation(Quat{1, 0, 0, 0});
  if (t.localScale() != scale) t.setLocalScale(scale);
  if (auto* r = object().getComponent<RectTransform>()) {
    r->pivot = {0.5f, 0.5f};
    r->anchorMin = r->anchorMax = {0.5f, 0.5f};
    r->anchoredPosition = {0, 0};
    r->sizeDelta = {float(screen.width) / s, float(screen.height) / s};
  }
}

void Canvas::onCreate() {
  if (!object().getComponent<RectTransform>()) object().addComponent<RectTransform>();
  fitToScreen();
}

// The UI system keeps the live canvases so that it never searches the scene.
void Canvas::onEnable() {
  if (UiSystem* ui = world().system<UiSystem>()) ui->canvasEnabled(*this, true);
}
void Canvas::onDisable() {
  if (UiSystem* ui = world().system<UiSystem>()) ui->canvasEnabled(*this, false);
}

}  // namespace hush::ui
