// Linked into every test program: the drivers and the data folder that tests
// run with, set before main() so that the programs the tests start inherit
// them too. A value given from outside (a developer's shell) is kept.
#include <cstdlib>

namespace {

const bool kTestEnvironment = [] {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  ::setenv("ALSOFT_DRIVERS", "null", 0);
  // Stored settings go to a fresh folder of the test program's own, never
  // to the player's folder.
  ::setenv("HUSH_DATA_DIR_FOR_TESTS", "1", 0);
  return true;
}();

}  // namespace
