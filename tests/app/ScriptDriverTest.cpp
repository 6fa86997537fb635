/*
 * Plays short input scripts through a headless world and checks when their lines run, how a
 * failing line is reported, and how a script's words are compared with report fields. Scripted
 * installs the systems and hands the parsed script to InputSystem; the tests then step the world
 * and read the outcome from ScriptDriver's failure text. The value of test.door comes from gDoor,
 * which the tests share, so a test that steps a script sets it first.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/app/ReportFields.h"
#include "engine/app/ScriptDriver.h"
#include "engine/core/SystemInstallers.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"

using namespace hush;
using hush::app::ReportFields;
using hush::app::ScriptDriver;

namespace {

// Fields of this test's own, read from what the test sets.
std::string gDoor = "shut";
// Registering during static initialisation puts the fields in place before gtest runs a test. The
// && runs the second add only if the first returned true.
[[maybe_unused]] const bool kFields =
    ReportFields::add("test.door", [](const World&) { return nlohmann::json(gDoor); }) &&
    ReportFields::add("test.list", [](const World&) { return nlohmann::json::parse(R"(["a", "b"])"); });

// A world set up as the program sets one up, playing a script.
struct Scripted {
  World world;
  // The systems must be installed before the script is handed over, as InputSystem is one of them.
  // The name given to parse is what failure texts start with, as in "s.input:4: ...".
  explicit Scripted(const std::string& script) {
    EngineConfig config;
    config.mode = RunMode::Headless;
    installSystems(world, config);
    world.system<InputSystem>()->playScript(InputScript::parse(script, "s.input"));
  }
  InputSystem& input() { return *world.system<InputSystem>(); }
  const std::string& failure() { return world.system<ScriptDriver>()->failure(); }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) world.step(1.0f / 60.0f);
  }
};

TEST(ScriptDriverTest, TheLineAfterAWaitRunsOnceTheWaitIsOver) {
  gDoor = "shut";
  Scripted s("wait until test.door open within 5s\n+2f key down E\nexpect test.door open\nexpect test.door shut\n");
  int down = 0;
  // Stops at the first failure, so the frame count checked below is that of the failing line: the
  // wait ends in 10, the key goes down in 12, the passing expect runs in 13 and the failing one in
  // 14.
  for (int f = 1; f <= 20 && s.failure().empty(); ++f) {
    if (f == 10) gDoor = "open";
    s.step();
    if (s.input().keyDown(Key::E)) down = f;
  }
  EXPECT_EQ(down, 12) << "two frames after the wait ended in frame 10";
  EXPECT_EQ(s.failure(), "s.input:4: expected test.door shut, found open");
  EXPECT_EQ(s.world.time().frame, 14u) << "each line without a time runs the frame after the one before";
  EXPECT_TRUE(s.world.quitRequested());
  EXPECT_TRUE(s.input().scriptFinished());
}

TEST(ScriptDriverTest, AStepThatCannotBeDoneEndsTheRunWithItsLine) {
  gDoor = "shut";
  const struct {
    const char* script;
    const char* failure;
  } cases[] = {
      {"expect test.list b\nexpect test.list c\n", "s.input:2: expected test.list c, found [a, b]"},
      {"f3 wait until test.door open within 0.5s", "s.input:1: expected test.door open within 0.5s, found shut"},
      {"wait until test.door open", "s.input:1: expected test.door open within 30s, found shut"},
      {"\n goto /Nowhere", "s.input:2: goto /Nowhere: no object at /Nowhere"},
      {"face /Nowhere within 1s", "s.input:1: face /Nowhere within 1s: no object at /Nowhere"},
      {"press /Nowhere", "s.input:1: press /Nowhere: no object at /Nowhere"},
      {"expect no.such.field 1", "s.input:1: unknown report field 'no.such.field'"},
  };
  for (const auto& c : cases) {
    Scripted s(c.script);
    // 2400 frames are 40 s of game time, enough to outlast the 30 s limit of a wait that names
    // none.
    for (int f = 0; f < 40 * 60 && s.failure().empty(); ++f) s.step();
    EXPECT_EQ(s.failure(), c.failure) << c.script;
    EXPECT_TRUE(s.world.quitRequested()) << c.script;
  }
}

TEST(ScriptDriverTest, AFailedStepSaysWhatStandsOverPlay) {
  gDoor = "shut";
  std::string over = "the player was caught";
  // The callback holds a reference to over, so clearing the string later changes its answer
  // without setting it again.
  ReportFields::setSituation([&](const World&) { return over; });
  {
    Scripted s("expect test.door open\n");
    s.step(3);
    EXPECT_EQ(s.failure(), "s.input:1: expected test.door open, found shut (the player was caught)");
  }
  over.clear();
  {
    Scripted s("expect test.door open\n");
    s.step(3);
    EXPECT_EQ(s.failure(), "s.input:1: expected test.door open, found shut") << "nothing over play, nothing added";
  }
  // Removes the callback before over goes out of scope; left set, it would hold a dangling
  // reference during later tests.
  ReportFields::setSituation(nullptr);
}

TEST(ScriptDriverTest, AScriptNamingAnUnknownFieldIsRefusedBeforeItRuns) {
  const InputScript good = InputScript::parse("expect test.door shut\nwait until test.list a\n", "ok.input");
  EXPECT_EQ(ScriptDriver::check(good), "");
  const InputScript bad = InputScript::parse("use\nexpect test.door shut\nwait until dor open\n", "bad.input");
  const std::string problem = ScriptDriver::check(bad);
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(problem.rfind("bad.input:3: unknown report field 'dor' (the fields: ", 0), 0u) << problem;
  EXPECT_NE(problem.find("test.door"), std::string::npos) << problem;
}

// Strings match exactly, list entries as whole words and numbers by value, so 3 holds "3.0". Null
// and the empty list both answer to "none".
TEST(ScriptDriverTest, AFieldHoldsTheScriptsWordByItsKind) {
  const struct {
    const char* value;
    const char* word;
    bool matches;
  } cases[] = {
      {R"("Hide")", "Hide", true},
      {R"("Hide")", "hide", false},  // keys are exact
      {"3", "3", true},
      {"3", "3.0", true},
      {"3", "4", false},
      {"2.5", "2.5", true},
      {"true", "true", true},
      {"false", "true", false},
      {"null", "none", true},
      {"null", "null", false},
      {R"(["Battery","mainkey"])", "mainkey", true},
      {R"(["Battery"])", "Batt", false},
      {"[]", "Battery", false},
      {"[]", "none", true},
      {R"("3")", "3", true},
      {"3", "three", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReportFields::matches(nlohmann::json::parse(c.value), c.word), c.matches) << c.value << " " << c.word;
  EXPECT_EQ(ReportFields::describe(nlohmann::json::parse(R"(["Battery","mainkey"])")), "[Battery, mainkey]");
  EXPECT_EQ(ReportFields::describe(nullptr), "none");
  EXPECT_EQ(ReportFields::describe("door"), "door");
}

}  // namespace
