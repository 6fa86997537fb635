/*
 * Measures the distance to the camera every frame, switches the label on or off by it and turns
 * this object while the label is near.
 */
#include "game/ui/HelpPoint.h"

#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/player/PlayerCameraController.h"

using namespace hush;

void HelpPoint::onFirstFrame() {
  if (auto* look = world().findComponent<PlayerCameraController>()) Player = &look->object();
}

void HelpPoint::onFrame() {
  SceneObject* camera = Player.get();
  if (!camera) return;
  const Vec3 away = transform().position() - camera->transform().position();
  // Strictly less: at exactly 5 m the label is hidden.
  const bool near = glm::length(away) < ShowDistance;
  // Touches the object only when its state changes, not every frame.
  if (UI && UI->activeSelf() != near) UI->setActive(near);
  // A world-space label reads right when its forward axis points away from the viewer.
  if (near && glm::length(away) > 1e-4f) transform().setRotation(math::lookRotation(glm::normalize(away)));
}

HUSH_REGISTER_TYPES(registerHelpPoint) { registry.component<HelpPoint>("HelpPoint").field("UI", &HelpPoint::UI); }
