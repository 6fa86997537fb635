// Input scripts: a script is read or refused with "<file>:<line>: ...", and
// every event or verb read is written back by the recorder's format in a
// form that reads as the same line.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/input/InputScript.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = hush::fuzz::asText(data, size);
  hush::InputScript script;
  try {
    script = hush::InputScript::parse(text, "fuzz.input");
  } catch (const hush::InputScriptError& e) {
    const std::string what = e.what();
    if (what.rfind("fuzz.input:", 0) != 0 || what.find('\n') != std::string::npos ||
        what.find('\0') != std::string::npos)
      std::abort();
    return 0;
  }
  auto words = [](const hush::TimedInputEvent& timed) {
    return timed.verb ? hush::InputScript::format(*timed.verb) : hush::InputScript::format(timed.event);
  };
  for (const auto& timed : script.events()) {
    const std::string line = "f1 " + words(timed);
    const hush::InputScript again = hush::InputScript::parse(line, "formatted");
    if (again.events().size() != 1 || words(again.events()[0]) != line.substr(3)) std::abort();
  }
  hush::InputScriptPlayer player(script);
  for (std::uint64_t frame = 1; frame < 4 && !player.finished(); ++frame) player.take(frame, frame / 60.0);
  return 0;
}
