#pragma once
// One entry of the surface-to-footsteps list: the physics layers it serves
// (a mask, one bit per layer; level data names them) and the footstep sounds
// for them.

#include <vector>

#include "engine/physics/PhysicsLayers.h"
#include "game/audio/SoundManager.h"

struct LayerSoundMapping {
  hush::LayerSet Layer;
  std::vector<AudioSystem::AudioClipRef> AudioClips;
};

HUSH_REFLECT_RECORD(LayerSoundMapping)
