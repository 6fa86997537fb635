#pragma once
// The program: parses the command line, builds the world with every module's
// systems, loads the level and runs the main loop in the asked-for mode.

#include <iosfwd>
#include <string>
#include <vector>

#include "engine/app/CommandLine.h"

namespace hush::app {

// Returns the process exit code: 0 after a normal run, 2 for a bad command
// line, a refused level or an output file that cannot be written, 1 when the
// program cannot start (no display for a window) or its screenshot failed,
// 3 when a step of the input script failed (an expect that did not hold).
// `commands` are the extra commands the game handles itself, for --help.
int run(int argc, char** argv, const std::vector<CommandInfo>& commands = {});
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        const std::vector<CommandInfo>& commands = {});

}  // namespace hush::app
