#pragma once
// Room tones: the steady sound of a room where nothing happens, a low
// rumble, a breath of air and the hum of wiring or machines, made to loop
// without a seam.

#include <cstdint>

#include "tools/soundgen/Synth.h"

namespace soundgen {

struct RoomToneRecipe {
  std::uint32_t seed = 777;
  float seconds = 11.0f;
  float rumbleHz = 180, rumbleGain = 2.5f;                  // the building itself
  float airLowHz = 300, airHighHz = 1400, airGain = 0.05f;  // air moving
  float humHz = 50, humGain = 0.02f;                        // mains hum, with its octave at half
  int buzzHarmonics = 0;                                    // >0: a choke's buzz of that many harmonics
  float buzzGain = 0.0f;
  float whirHz = 0, whirGain = 0.0f;  // a fan's band of noise, gently beating
  float peak = 0.25f;
};

// The testbed's quiet room.
inline constexpr RoomToneRecipe kQuietRoom{};

Buffer roomTone(const RoomToneRecipe& r = kQuietRoom);

}  // namespace soundgen
