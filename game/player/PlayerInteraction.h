#pragma once
// Chooses what the player can use: every raycastFrequency seconds a ray from
// the main camera through the centre of the view; the interactable whose own
// collider it hits within reach becomes the activated target. A hit on
// anything else keeps the target; a ray that reaches nothing withdraws it.

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/math/Ray.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"

class Interactable;

class PlayerInteraction : public hush::Component {
 public:
  float interactionDistance = 2.0f;
  hush::Vec3 center{0.5f, 0.5f, 0.0f};
  hush::Ref<hush::Camera> playerCamera;
  hush::Ray ray;
  hush::RaycastHit raycastHit;
  hush::Ref<Interactable> lastInteractableObject;
  float currentRayTime = 0.0f;
  float raycastFrequency = 0.1f;  // seconds between rays

 protected:
  void onFirstFrame() override;
  void onFrame() override;

 private:
  void castRay();
};
