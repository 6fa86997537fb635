#pragma once
// The program's command line: options into an EngineConfig, and the help text.

#include <string>
#include <vector>

#include "engine/core/EngineConfig.h"

namespace hush::app {

// A command that the program adds in front of the options (e.g. `shape`),
// listed in the help text.
struct CommandInfo {
  std::string usage;    // "shape [--keep-digits]"
  std::string summary;  // one line
};

struct CommandLine {
  EngineConfig config;
  bool levelGiven = false;
  bool framesGiven = false;
  bool help = false;
  bool benchmark = false;  // print frames per second instead of the run's report
  int benchmarkAfter = 0;  // frames run before the benchmark's measured ones
  std::string error;       // one line; the program exits with 2 when set

  // args are the words after the program's name.
  static CommandLine parse(const std::vector<std::string>& args);
  static std::string helpText(const std::vector<CommandInfo>& commands);
};

}  // namespace hush::app
