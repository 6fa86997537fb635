#pragma once
// A headless world with input and UI systems and a 1280x720 screen, plus
// helpers to build elements by their screen rectangle and to play pointers.

#include <string>

#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"

namespace hush::ui::testing {

struct UiTestWorld {
  World world;
  InputSystem& input;
  UiSystem& ui;
  SceneObject* root = nullptr;

  UiTestWorld() : input(world.addSystem<InputSystem>()), ui(world.addSystem<UiSystem>()) {
    world.addSystem<TweenSystem>(world);
    world.setScreen({1280, 720, 96});
    root = &makeCanvas("Canvas", {1280, 720});
  }

  SceneObject& makeCanvas(const std::string& name, Vec2 reference, int sortOrder = 0) {
    SceneObject& o = world.createObject(name);
    auto& c = o.addComponent<Canvas>();
    c.referenceResolution = reference;
    c.sortOrder = sortOrder;
    return o;
  }

  // An element whose rectangle, with the canvas at scale 1, is x, y, w, h
  // in screen pixels from the bottom-left of its parent.
  RectTransform& rect(const std::string& name, float x, float y, float w, float h, SceneObject* parent = nullptr) {
    SceneObject& o = world.createObject(name, parent ? parent : root);
    auto& r = o.addComponent<RectTransform>();
    r.anchorMin = r.anchorMax = {0, 0};
    r.pivot = {0, 0};
    r.anchoredPosition = {x, y};
    r.sizeDelta = {w, h};
    return r;
  }
  UiImage& image(const std::string& name, float x, float y, float w, float h, SceneObject* parent = nullptr) {
    return rect(name, x, y, w, h, parent).object().addComponent<UiImage>();
  }

  void step() { world.step(1.0f / 60.0f); }
  void touch(InputEvent::Type type, int finger, Vec2 p) { input.queue(InputEvent::touch(type, finger, p)); }
  void tap(int finger, Vec2 p) {
    touch(InputEvent::Type::TouchDown, finger, p);
    step();
    touch(InputEvent::Type::TouchUp, finger, p);
    step();
  }
};

}  // namespace hush::ui::testing
