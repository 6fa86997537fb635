#include "engine/core/Log.h"
#include "engine/core/SystemInstallers.h"
#include "engine/core/World.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputSystem.h"

namespace hush {

// A malformed input script is logged and thrown from here; the program
// treats a failed install as fatal and exits with status 2.
HUSH_INSTALL_SYSTEMS(installInputSystems, 50) {
  InputSystem& input = InputSystem::of(world);
  input.setTouchEmulation(config.touch);
  if (!config.inputScriptPath.empty()) {
    try {
      input.playScript(InputScript::load(config.inputScriptPath));
    } catch (const InputScriptError& e) {
      log::error(std::string("Input script: ") + e.what());
      throw;
    }
  }
  if (!config.recordPath.empty() && !input.startRecording(config.recordPath))
    throw std::runtime_error("cannot write the input recording " + config.recordPath);
}

}  // namespace hush
