#pragma once
// Plays a footstep chosen by the surface under the player's feet.

#include <vector>

#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "game/player/LayerSoundMapping.h"

class PlayerMovingSfx : public hush::Component {
 public:
  std::vector<LayerSoundMapping> layerSoundMapping;  // in priority order
  hush::RaycastHit raycastHit;
  hush::Ref<hush::CharacterController> characterController;

  // One footstep for the surface within 0.1 m below the capsule's bottom.
  void PlayLayerSound();

 protected:
  void onFirstFrame() override;
};
