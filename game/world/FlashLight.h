#pragma once
// The flashlight lying in the level, a pick-up. Its light can be switched
// with F only while isFlashActive, which nothing sets yet.

#include "engine/render/Light.h"
#include "game/world/InventoryItem.h"

class FlashLight : public InventoryItem {
 public:
  FlashLight() { IsInteractionActive = true; }

  // Picked up by the E key and by the interaction button alike.
  void Interact() override;

  hush::Light* light() const { return flashLight.get(); }

 protected:
  void onEnable() override;
  void onFrame() override;

 private:
  hush::Ref<hush::Light> flashLight;
  bool isFlashActive = false;
};
