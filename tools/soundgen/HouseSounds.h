#pragma once
// The house's own sounds: what its doors, drawers, puzzles, pick-ups and
// hiding places make (short effects), and the tones of its rooms (loops).

#include <string>
#include <utility>
#include <vector>

#include "tools/soundgen/Synth.h"

namespace soundgen {

// Named by what they are: "door_open", "keygrid_solved", "ui_click"...
std::vector<std::pair<std::string, Buffer>> houseEffects();
// "house", "garage", "lab": seamless loops.
std::vector<std::pair<std::string, Buffer>> houseTones();

}  // namespace soundgen
