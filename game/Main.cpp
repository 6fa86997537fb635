// The hush executable: the game's own commands, then the engine's program.
#include <iostream>
#include <string>
#include <vector>

#include "engine/app/Program.h"
#include "game/text/ShapeCommand.h"

int main(int argc, char** argv) {
  // Handled before the engine's program sees the arguments; the command gets only those after its
  // own name.
  if (argc >= 2 && std::string(argv[1]) == "shape") {
    // Must come before any stream input or output.
    std::ios::sync_with_stdio(false);
    return runShapeCommand(std::vector<std::string>(argv + 2, argv + argc), std::cin, std::cout, std::cerr);
  }
  // Hands the engine the usage text of the command handled above.
  return hush::app::run(argc, argv,
                        {{"shape [--keep-digits]",
                          "shape UTF-8 text from stdin to stdout for right-to-left display; --keep-digits "
                          "leaves Latin digits as they are"}});
}
