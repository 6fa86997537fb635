#pragma once
// The player's own sounds: a footstep on each floor surface (a few variants
// each, so steps do not repeat) and the breath after a sprint.

#include <string>
#include <vector>

#include "tools/soundgen/Synth.h"

namespace soundgen {

// The floor surfaces with footsteps: "wood", "tile", "carpet", "concrete".
std::vector<std::string> surfaces();
// One step on a surface; variant 1..4 picks the seed.
Buffer footstep(const std::string& surface, int variant);
Buffer outOfBreath();

}  // namespace soundgen
