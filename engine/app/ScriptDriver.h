#pragma once
// Plays the verbs of input scripts (goto, face, press, use, wait until,
// expect) through the world's input, frame by frame, as a player's hands
// would: movement axes, mouse motion or a dragged finger, clicks and taps,
// the interaction key. Nothing is moved or called directly. A verb that
// fails ends the run; the program then prints its one line
// ("<file>:<line>: ...") and exits with kExitStatus.

#include <memory>
#include <string>
#include <vector>

#include "engine/app/ViewAim.h"
#include "engine/core/WorldSystem.h"
#include "engine/input/InputScript.h"

namespace hush {
class SceneObject;
class World;
}  // namespace hush

namespace hush::app {

class ScriptDriver : public WorldSystem, public ScriptVerbRunner {
 public:
  static constexpr int kExitStatus = 3;
  // Limits of verbs written without "within <T>s", in seconds.
  static constexpr double kGotoLimit = 30.0;
  static constexpr double kFaceLimit = 5.0;
  static constexpr double kPressLimit = 10.0;
  static constexpr double kWaitLimit = 30.0;

  explicit ScriptDriver(World& world);
  ~ScriptDriver() override;

  bool runsIn(FrameStage) const override { return false; }
  void run(FrameStage, World&) override {}

  Progress runVerb(const TimedInputEvent& line, bool first, std::vector<InputEvent>& out) override;
  // The failed verb's line; empty while none failed.
  const std::string& failure() const { return failure_; }
  // Called when the run ends by its frame limit: a walkthrough (a script
  // with verbs) that has steps left did not finish, which fails it as well.
  void runEnded(long long frames);

  // The first line whose `wait until` or `expect` names no report field,
  // as "<file>:<line>: ..."; empty when every one is known.
  static std::string check(const InputScript& script);

 private:
  struct Verb;
  Progress fail(const TimedInputEvent& line, const std::string& problem, std::vector<InputEvent>& out);
  Progress walk(const TimedInputEvent& line, bool first, std::vector<InputEvent>& out);
  Progress face(const TimedInputEvent& line, bool first, std::vector<InputEvent>& out);
  Progress press(const TimedInputEvent& line, std::vector<InputEvent>& out);
  Progress click(const TimedInputEvent& line, const std::string& what, SceneObject& target, double limit,
                 std::vector<InputEvent>& out);
  Progress use(const TimedInputEvent& line, std::vector<InputEvent>& out);
  Progress field(const TimedInputEvent& line, std::vector<InputEvent>& out);
  double elapsed() const;
  double limit(const ScriptVerb& v, double fallback) const { return v.limit > 0 ? v.limit : fallback; }

  World& world_;
  std::unique_ptr<Verb> verb_;
  ViewAim aim_;  // kept from verb to verb: it learns how the look turns
  std::string failure_;
};

}  // namespace hush::app
