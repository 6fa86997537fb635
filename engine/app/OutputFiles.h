#pragma once
// The files a run writes (screenshot, rendered audio, recorded input) are
// tried before the run starts, so that a run whose output cannot be written
// fails at once instead of after minutes of play.

#include <string>

#include "engine/core/EngineConfig.h"

namespace hush::app {

// Why `path` cannot be written, or empty when it can. An existing file is
// left as it is; a new one is created and removed again.
std::string cannotWrite(const std::string& path);

// The first output of the run that cannot be written, as one line naming it
// ("cannot write the screenshot 'x.png': ..."), or empty.
std::string unwritableOutput(const EngineConfig& config);

}  // namespace hush::app
