#pragma once
// One entry of the surface-to-footsteps list: the physics layers it serves
// (a mask, one bit per layer) and the footstep sounds for them.

#include <vector>

#include "game/audio/SoundManager.h"

struct LayerSoundMapping {
  int Layer = 0;
  std::vector<AudioSystem::AudioClipRef> AudioClips;
};

HUSH_REFLECT_RECORD(LayerSoundMapping)
