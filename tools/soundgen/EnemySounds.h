#pragma once
// The enemy's and the gun's sounds: the heartbeat loop, the haunt sting,
// the attack, the enemy's death, the shot and the reload.

#include <string>
#include <utility>
#include <vector>

#include "tools/soundgen/Synth.h"

namespace soundgen {

std::vector<std::pair<std::string, Buffer>> enemySounds();

}  // namespace soundgen
