#include "engine/core/SystemInstallers.h"
#include "engine/core/World.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputSystem.h"

namespace hush {

// A malformed input script (or a recording that cannot be written) stops the
// program before its first frame as a StartupError.
HUSH_INSTALL_SYSTEMS(installInputSystems, 50) {
  InputSystem& input = InputSystem::of(world);
  input.setTouchEmulation(config.touch);
  if (!config.inputScriptPath.empty()) {
    try {
      input.playScript(InputScript::load(config.inputScriptPath));
    } catch (const InputScriptError& e) {
      throw StartupError(e.what());  // the program reports it
    }
  }
  if (!config.recordPath.empty() && !input.startRecording(config.recordPath))
    throw StartupError("cannot write the input recording " + config.recordPath);
}

}  // namespace hush
