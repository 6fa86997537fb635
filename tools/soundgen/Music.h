#pragma once
// The house's music: uneasy ambient tracks (a drone, swelling chords, a
// music box far off, wind), each a minute and a half or so, looping without
// a seam so a playlist can run them round.

#include <string>
#include <utility>
#include <vector>

#include "tools/soundgen/Synth.h"

namespace soundgen {

// "track_1", "track_2", "track_3".
std::vector<std::pair<std::string, Buffer>> musicTracks();

}  // namespace soundgen
