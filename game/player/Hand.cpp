/*
 * Eases the object each frame toward a target that drifts sideways around its starting position.
 */
#include "game/player/Hand.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

using namespace hush;

void Hand::onFirstFrame() { initialPos = transform().localPosition(); }

void Hand::onFrame() {
  const float dt = deltaTime();
  bobbingTimer += dt;
  // One full sway takes 2π / 0.05, about 126 s, and reaches 0.05 to either side.
  const Vec3 target = initialPos + Vec3(0.05f * std::sin(0.05f * bobbingTimer), 0.0f, 0.0f);
  const float t = std::clamp(dt, 0.0f, 1.0f);
  const Vec3 current = transform().localPosition();
  transform().setLocalPosition(current + (target - current) * t);
}

HUSH_REGISTER_TYPES(registerHand) { registry.component<Hand>("Hand"); }
