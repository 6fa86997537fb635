/*
 * Plays short input scripts through an InputSystem in a World without a window and compares what
 * its queries report after a step with what the script asked for. The text goes through
 * InputScript::parse to playScript, and world.step then applies the lines that have come due, so
 * queries are made after the step they concern. Frames count from 1, and a script has to be handed
 * over before the first step for its f1 lines to land there. Several tests use the parser alone,
 * for times, verbs and error messages. The last ones go through real files: a recording that is
 * played back, and scripts named in the engine configuration.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SystemInstallers.h"
#include "engine/core/World.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputSystem.h"

using namespace hush;

namespace {

// A headless world whose input comes from a script, stepped at 60 frames
// per second.
struct ScriptedWorld {
  // Declared before input because members are initialised in declaration order, and input is bound
  // to the system that this world creates.
  World world;
  InputSystem& input;
  // Touch emulation is chosen before the first step, so the f1 events are already read in that
  // mode. A malformed script throws InputScriptError from here, and the test fails before it steps
  // anything.
  explicit ScriptedWorld(const std::string& script, bool touch = false) : input(world.addSystem<InputSystem>()) {
    input.setTouchEmulation(touch);
    input.playScript(InputScript::parse(script, "test.script"));
  }
  // The fixed step ties the two script clocks together: 30 steps make half a second, so a line at
  // 0.5s belongs to frame 30.
  void step() { world.step(1.0f / 60.0f); }
};

}  // namespace

// Frames are written as letters closed by a dot: D for went down, H for held, U for went up. Frame
// 1 gives ".", frame 2 "DH.", frames 3 and 4 "H.", frame 5 "U." and frame 6 ".". The key counts as
// held in the frame it goes down but no longer in the frame it comes up.
TEST(InputScriptTest, KeyWentDownAndUpExactlyOneFrameEach) {
  ScriptedWorld w("f2 key down E\nf5 key up E\n");
  std::string trace;
  for (int f = 1; f <= 6; ++f) {
    w.step();
    trace += std::string(w.input.keyDown(Key::E) ? "D" : "") + (w.input.key(Key::E) ? "H" : "") +
             (w.input.keyUp(Key::E) ? "U" : "") + ".";
  }
  EXPECT_EQ(trace, ".DH.H.H.U..");
}

// Both edges survive although the key is already up again when the frame is read. Code that polled
// key() alone would miss such a tap.
TEST(InputScriptTest, KeyTappedWithinOneFrameStillWentDownAndUp) {
  ScriptedWorld w("f1 key down Space\nf1 key up Space\n");
  w.step();
  EXPECT_TRUE(w.input.keyDown(Key::Space));
  EXPECT_TRUE(w.input.keyUp(Key::Space));
  EXPECT_FALSE(w.input.key(Key::Space));
  w.step();
  EXPECT_FALSE(w.input.keyDown(Key::Space));
}

TEST(InputScriptTest, MovementAxesAreRawAndDiagonalsAreNotNormalised) {
  struct Case {
    const char* script;
    float horizontal, vertical;
  };
  // Opposite keys cancel to 0, and keys that agree do not add beyond 1. The stick at (1, -1) has
  // length 1.41 and is scaled back to length 1, which gives 0.7071 on both axes. In a script a
  // negative lefty means backward, so Vertical comes out negative too.
  const Case cases[] = {
      {"f1 key down W", 0, 1},
      {"f1 key down W\nf1 key down D", 1, 1},  // length 1.41
      {"f1 key down A\nf1 key down D", 0, 0},
      {"f1 key down Left\nf1 key down Down", -1, -1},
      {"f1 key down D\nf1 key down Right", 1, 0},  // two keys for one direction still read 1
      {"f1 axis Horizontal 0.25\nf1 axis Vertical -0.5", 0.25f, -0.5f},
      {"f1 pad axis leftx 1\nf1 pad axis lefty -1", 0.7071f, -0.7071f},  // a stick is round
      {"f1 pad axis leftx 0.1", 0, 0},                                   // inside the dead zone
      {"f1 key down D\nf1 pad axis leftx 1", 1, 0},
  };
  for (const Case& c : cases) {
    // A new world per case keeps keys held by one script from leaking into the next.
    ScriptedWorld w(c.script);
    w.step();
    EXPECT_NEAR(w.input.axis("Horizontal"), c.horizontal, 1e-3f) << c.script;
    EXPECT_NEAR(w.input.axis("Vertical"), c.vertical, 1e-3f) << c.script;
  }
}

TEST(InputScriptTest, MouseAxesReadThisFramesMotionInTenthsOfAPixel) {
  // In frame 2 the pointer goes 30 and then 20 pixels right, 50 together, which reads as 5.0.
  // Vertically it goes -20 and then +10, so -10 reads as -1.0; y grows upwards.
  ScriptedWorld w(
      "f1 mouse move 100 100\n"
      "f2 mouse move 130 80\n"
      "f2 mouse move 150 90\n"  // two moves in one frame add up
      "f4 mouse delta -20 5\n");
  w.step();
  w.step();
  EXPECT_FLOAT_EQ(w.input.axis("Mouse X"), 5.0f);   // 50 pixels right
  EXPECT_FLOAT_EQ(w.input.axis("Mouse Y"), -1.0f);  // 10 pixels down
  EXPECT_EQ(w.input.mousePosition(), Vec2(150, 90));
  // Frame 3 has no line in the script, so the motion falls back to zero instead of repeating the
  // last value.
  w.step();
  EXPECT_FLOAT_EQ(w.input.axis("Mouse X"), 0.0f);
  w.step();
  EXPECT_FLOAT_EQ(w.input.axis("Mouse X"), -2.0f);
  EXPECT_FLOAT_EQ(w.input.axis("Mouse Y"), 0.5f);
  EXPECT_EQ(w.input.mousePosition(), Vec2(150, 90));  // a delta does not move the pointer
}

TEST(InputScriptTest, RightStickLooksLikeTheMouseScaledByFrameTime) {
  ScriptedWorld w("f1 pad axis rightx 1\nf1 pad axis righty -1\n");
  w.step();
  // Both stick axes are at full deflection, so the round stick limits them to 0.7071. A stick
  // gives a speed, not a distance, hence the division by 60 for one frame's share.
  float expected = 0.7071f * InputSystem::kStickLookPerSecond / 60.0f;
  EXPECT_NEAR(w.input.axis("Mouse X"), expected, 1e-3f);
  EXPECT_NEAR(w.input.axis("Mouse Y"), -expected, 1e-3f);
}

// The pad's south, west, north and leftstick buttons act as Space, E, F and LeftShift. A key
// counts as held while either the pad or the keyboard holds it, so its edges come from the
// combined state: E goes down once in frame 1 and up once in frame 4, when the second holder lets
// go.
TEST(InputScriptTest, GamepadButtonsStandInForTheirKeys) {
  ScriptedWorld w(
      "f1 pad down south\nf1 pad down west\nf1 pad down north\nf1 pad down leftstick\n"
      "f2 key down E\n"  // already held by the pad: no second went-down
      "f3 pad up west\n"
      "f4 key up E\n");
  w.step();
  for (Key k : {Key::Space, Key::E, Key::F, Key::LeftShift}) EXPECT_TRUE(w.input.keyDown(k)) << keyName(k);
  EXPECT_TRUE(w.input.gamepadButtonDown(GamepadButton::South));
  w.step();
  EXPECT_FALSE(w.input.keyDown(Key::E));
  w.step();
  EXPECT_TRUE(w.input.key(Key::E));  // the keyboard still holds it
  EXPECT_FALSE(w.input.keyUp(Key::E));
  w.step();
  EXPECT_TRUE(w.input.keyUp(Key::E));
}

// Finger 3 starts at (100, 200) and makes two moves in frame 3, which add up to a delta of (15,
// 5). A finger that ended or was cancelled stays listed for that one frame, so game code can see
// how it finished, and is gone in the next. The cancel also carries a position: from (50, 50) to
// (60, 60) gives a delta of (10, 10).
TEST(InputScriptTest, TouchGoesThroughItsPhasesWithPerFrameMotion) {
  ScriptedWorld w(
      "f1 touch down 3 100 200\n"
      "f3 touch move 3 110 190\n"
      "f3 touch move 3 115 205\n"
      "f4 touch down 0 50 50\n"
      "f5 touch up 3 115 205\n"
      "f6 touch cancel 0 60 60\n");
  // A finger that is not listed gives a null pointer, which becomes "none" so that its absence can
  // be compared like a phase.
  auto phaseOf = [&](int finger) {
    const Touch* t = w.input.touchByFinger(finger);
    return t ? std::string(touchPhaseName(t->phase)) : std::string("none");
  };
  w.step();
  EXPECT_EQ(phaseOf(3), "began");
  w.step();
  EXPECT_EQ(phaseOf(3), "stationary");
  w.step();
  EXPECT_EQ(phaseOf(3), "moved");
  EXPECT_EQ(w.input.touchByFinger(3)->deltaPosition, Vec2(15, 5));
  EXPECT_EQ(w.input.touchByFinger(3)->position, Vec2(115, 205));
  w.step();
  EXPECT_EQ(phaseOf(3), "stationary");
  EXPECT_EQ(w.input.touchByFinger(3)->deltaPosition, Vec2(0, 0));
  // Stops the test here if the count is off, since the next lines index the list.
  ASSERT_EQ(w.input.touchCount(), 2);
  EXPECT_EQ(w.input.touches()[0].fingerId, 3);  // in the order the fingers came down
  EXPECT_EQ(w.input.touches()[1].fingerId, 0);
  w.step();
  EXPECT_EQ(phaseOf(3), "ended");
  w.step();
  EXPECT_EQ(phaseOf(3), "none");
  EXPECT_EQ(phaseOf(0), "cancelled");
  EXPECT_EQ(w.input.touchByFinger(0)->deltaPosition, Vec2(10, 10));
  w.step();
  EXPECT_EQ(w.input.touchCount(), 0);
}

TEST(InputScriptTest, TouchModeTurnsTheLeftMouseButtonIntoFingerZero) {
  const char* script =
      "f1 mouse move 200 300\n"
      "f2 mouse down left\n"
      "f3 mouse move 220 310\n"
      "f4 mouse up left\n"
      "f5 mouse move 400 400\n";  // no button held: no touch
  // The same script runs in both modes side by side, so a difference between the two can come only
  // from touch emulation.
  ScriptedWorld touch(script, true);
  ScriptedWorld desktop(script, false);
  EXPECT_TRUE(touch.input.isMobile());
  EXPECT_EQ(desktop.input.isMobile(), InputSystem::isMobilePlatform());

  // One word per frame, "-" where there is no finger: frame 1 moves the pointer with the button
  // up, frames 2 to 4 are the press, the drag and the release, and frame 5 moves with the button
  // up again.
  std::string trace;
  for (int f = 1; f <= 6; ++f) {
    touch.step();
    desktop.step();
    EXPECT_EQ(desktop.input.touchCount(), 0);
    const Touch* t = touch.input.touchByFinger(0);
    trace += t ? std::string(touchPhaseName(t->phase)) : "-";
    trace += ' ';
    // The drag from (200, 300) to (220, 310) is the finger's delta of (20, 10). The null check is
    // fatal because t is dereferenced right after it.
    if (f == 3) {
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(t->deltaPosition, Vec2(20, 10));
    }
  }
  EXPECT_EQ(trace, "- began moved ended - - ");
  EXPECT_FALSE(touch.input.mousePresent());  // the UI sees the finger, not the mouse
  EXPECT_TRUE(desktop.input.mousePresent());
}

// With 60 steps to the second, 0s lands in frame 1, 0.5s in frame 30 and 1s in frame 60. The quit
// line ends the loop there; the limit of 70 keeps the test from running on if the quit does not
// arrive.
TEST(InputScriptTest, TimedEventsLandInTheFirstFrameThatReachesTheirTime) {
  ScriptedWorld w("0s key down G\n0.5s key down F\n1s quit\n");
  int downFrame = 0;
  for (int f = 1; f <= 70 && !w.world.quitRequested(); ++f) {
    w.step();
    if (f == 1) {
      EXPECT_TRUE(w.input.keyDown(Key::G));
    }
    if (w.input.keyDown(Key::F)) downFrame = f;
  }
  EXPECT_EQ(downFrame, 30);
  EXPECT_TRUE(w.world.quitRequested());
  EXPECT_EQ(w.world.time().frame, 60u);
  EXPECT_TRUE(w.input.scriptFinished());
}

// The first line has nothing before it and counts from frame 1, so "+2f" is frame 3 and "+1f"
// frame 4. On the seconds clock 0.5 + 0.25 gives 0.75, although frame lines stand around it, and
// f10 with "+5f" gives 15.
TEST(InputScriptTest, RelativeTimesCountFromThePreviousLineOfTheirClock) {
  auto script = InputScript::parse(
      "+2f key down E\n"  // from f1
      "+1f key up E\n"
      "0.5s key down F\n"
      "+0.25s key up F\n"
      "f10 key down G\n"
      "+5f key up G\n");
  const auto& e = script.events();
  // Fatal, because the lines below index into the events.
  ASSERT_EQ(e.size(), 6u);
  EXPECT_EQ(e[0].frame, 3u);
  EXPECT_EQ(e[1].frame, 4u);
  EXPECT_DOUBLE_EQ(e[3].seconds, 0.75);
  EXPECT_EQ(e[5].frame, 15u);
}

TEST(InputScriptTest, MalformedLinesAreReportedWithTheirLineNumber) {
  struct Case {
    // A std::string and not a plain pointer, because one case holds a zero byte that would
    // otherwise cut the line short.
    std::string line;
    const char* problem;
  };
  using namespace std::string_literals;
  // The huge step is the largest 64-bit number. Added to frame 1 of the line before it, it would
  // wrap round to a small frame, so it has to be refused.
  const Case cases[] = {
      {"f1 key down Banana", "unknown key 'Banana'"},
      {"f1 key down E\0\x07"s, "unknown key 'E\\x00\\x07'"},  // written out: the message stays one line
      {"f1 key press E", "expected down or up after key"},
      {"1x key down E", "line must start with a frame"},
      {"f0 key down E", "bad frame 'f0'"},
      {"-1s key down E", "bad time"},
      {"+xf key down E", "bad frame step '+xf'"},
      {"+f2 key down E", "line must start with a frame"},
      {"f1 touch down x 1 2", "finger id must be a whole number"},
      {"f1 touch down 0 1", "expected \"touch down|move|up|cancel"},
      {"f1 mouse move 1 nan", "not a number"},
      {"f1 axis Sideways 1", "unknown axis 'Sideways'"},
      {"f1 pad axis leftx 2", "outside -1..1"},
      {"f1 pad axis lefttrigger -0.5", "gamepad trigger value outside 0..1"},
      {"f1 axis Horizontal 1.5", "axis value outside -1..1: '1.5'"},
      {"f1 axis Vertical -2", "axis value outside -1..1: '-2'"},
      {"+18446744073709551615f key down E", "goes past the last frame number"},
      {"f1 jump", "unknown event 'jump'"},
      {"goto", "expected \"goto <object path>\""},
      {"f3 face within 2s", "expected \"face <object path>\""},
      {"goto /Hall within soon", "bad time limit 'soon'"},
      {"goto /Hall within 0s", "bad time limit '0s'"},
      {"use the door", "expected \"use\" alone"},
      {"use within 2s", "use takes no time limit"},
      {"wait for task Hide", "expected \"wait until <field> <value> [within <T>s]\""},
      {"wait until task", "expected \"wait until <field> <value>"},
      {"expect lives", "expected \"expect <field> <value>\""},
      {"expect lives 3 within 2s", "expect takes no time limit"},
  };
  for (const Case& c : cases) {
    std::string text = "# header\n\nf1 key down E\n" + c.line + "\n";
    try {
      InputScript::parse(text, "bad.script");
      ADD_FAILURE() << "accepted: " << c.line;
    } catch (const InputScriptError& e) {
      EXPECT_EQ(e.line(), 4) << c.line;
      std::string what = e.what();
      // rfind with position 0 tests for a prefix: the message has to begin with the script's name
      // and line.
      EXPECT_EQ(what.rfind("bad.script:4: ", 0), 0u) << what;
      EXPECT_NE(what.find(c.problem), std::string::npos) << what;
    }
  }
}

// The parser takes an optional time off the front and an optional "within" limit off the end; what
// remains is the target or the field and its value, with inner spaces kept, as in "Bed Frame".
TEST(InputScriptTest, VerbLinesKeepTheirTargetValueAndLimit) {
  using K = ScriptVerb::Kind;
  const struct {
    const char* line;
    K kind;
    const char* target;
    const char* value;
    // 0 stands for a line without a limit. The parser refuses "within 0s", so 0 cannot also be a
    // limit that someone wrote.
    double limit;
  } cases[] = {
      {"goto /Testbed/House/Bedroom/Bed Frame", K::Goto, "/Testbed/House/Bedroom/Bed Frame", "", 0},
      {"+2s   face  /World Objects/Torch   within 3.5s", K::Face, "/World Objects/Torch", "", 3.5},
      {"f40 press /Screens/Menu/Start btn", K::Press, "/Screens/Menu/Start btn", "", 0},
      {"use", K::Use, "", "", 0},
      {"wait until task Hide within 30s", K::WaitUntil, "task", "Hide", 30},
      {"wait until panel lose", K::WaitUntil, "panel", "lose", 0},
      {"expect inventory Battery", K::Expect, "inventory", "Battery", 0},
      {"expect task Find the key", K::Expect, "task", "Find the key", 0},  // a value may hold spaces
      // Limits beyond a float's range still read back as themselves.
      {"wait until task Hide within 1e300s", K::WaitUntil, "task", "Hide", 1e300},
      {"goto /Hall within 1e-300s", K::Goto, "/Hall", "", 1e-300},
  };
  for (const auto& c : cases) {
    const InputScript script = InputScript::parse(c.line);
    ASSERT_EQ(script.events().size(), 1u) << c.line;
    ASSERT_TRUE(script.events()[0].verb.has_value()) << c.line;
    const ScriptVerb& v = *script.events()[0].verb;
    EXPECT_EQ(v.kind, c.kind) << c.line;
    EXPECT_EQ(v.target, c.target) << c.line;
    EXPECT_EQ(v.value, c.value) << c.line;
    EXPECT_DOUBLE_EQ(v.limit, c.limit) << c.line;
    // Written back, it reads as the same verb.
    const InputScript again = InputScript::parse(InputScript::format(v));
    EXPECT_EQ(InputScript::format(*again.events()[0].verb), InputScript::format(v)) << c.line;
    // The number is checked against the table as well, since two equal texts could both have lost
    // the same digits.
    EXPECT_DOUBLE_EQ(again.events()[0].verb->limit, c.limit) << c.line;
  }
}

// The two key lines without a time take frames 1 and 2. The line at 0.5s runs in frame 30, "+1f"
// makes that 31, and the last line follows in 32. The loop goes one frame further to show that
// nothing else happens.
TEST(InputScriptTest, ALineWithoutATimeRunsTheFrameAfterThePreviousOne) {
  ScriptedWorld w("key down E\nkey up E\n0.5s key down G\n+1f key up G\nkey down F\n");
  std::string trace;
  for (int f = 1; f <= 33; ++f) {
    w.step();
    for (Key k : {Key::E, Key::G, Key::F})
      if (w.input.keyDown(k) || w.input.keyUp(k))
        trace += "f" + std::to_string(f) + (w.input.keyDown(k) ? " down " : " up ") + std::string(keyName(k)) + ", ";
  }
  // "+1f" after a line of the other clock counts from the frame that line ran in.
  EXPECT_EQ(trace, "f1 down E, f2 up E, f30 down G, f31 up G, f32 down F, ");
}

TEST(InputScriptTest, ALineEarlierThanTheLineBeforeOfItsClockIsRefused) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"f5 key down E\n0.5s key down F\nf3 key up E\n",
       "s:3: out of time order: 'f3' is frame 3, before frame 5 on line 1"},
      {"1s key down E\nf2 key down F\n0.5s key up E\n", "s:3: out of time order: '0.5s' is before 1s on line 1"},
  };
  for (const auto& c : cases) {
    try {
      InputScript::parse(c.text, "s");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const InputScriptError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // The two clocks are independent, and equal times keep file order.
  EXPECT_EQ(InputScript::parse("f9 key down E\n0.1s key down F\nf9 key up E\n+0s key up F\n").events().size(), 4u);
}

TEST(InputScriptTest, AFolderIsNotAnInputScript) {
  try {
    InputScript::load(HUSH_SOURCE_DIR "/levels");
    ADD_FAILURE() << "a folder loaded as a script";
  } catch (const InputScriptError& e) {
    EXPECT_STREQ(e.what(), HUSH_SOURCE_DIR "/levels:0: is a folder, not an input script");
  }
}

TEST(InputScriptTest, ARecordingPlaysBackTheSameInput) {
  // The process id in the name keeps test runs going on at the same time from writing to each
  // other's file.
  auto path = std::filesystem::temp_directory_path() / ("hush_record_" + std::to_string(::getpid()) + ".script");
  std::string original =
      "f1 key down W\nf1 mouse move 10.5 20\nf2 touch down 1 30 40\nf2 axis Mouse X 0.25\n"
      "f3 touch move 1 35 41\nf3 pad down south\nf3 pad axis lefty -0.5\nf4 key up W\nf4 touch up 1 35 41\n"
      "f4 mouse down right\n";
  std::vector<std::string> live, replayed;
  // Puts the state that the script touches into one line of text per frame, so that whole runs
  // compare as lists and a mismatch shows the frame it starts in.
  auto snapshot = [](const InputSystem& in) {
    std::string s = std::to_string(in.axis("Horizontal")) + "," + std::to_string(in.axis("Vertical")) + "," +
                    std::to_string(in.axis("Mouse X")) + "," + std::to_string(in.key(Key::W)) +
                    std::to_string(in.keyDown(Key::Space)) + std::to_string(in.mouseButton(MouseButton::Right));
    for (const Touch& t : in.touches())
      s += " t" + std::to_string(t.fingerId) + ":" + std::string(touchPhaseName(t.phase)) + "@" +
           std::to_string(t.position.x) + "," + std::to_string(t.position.y);
    return s;
  };
  {
    ScriptedWorld w(original);
    // Recording starts before the first step, so the events of frame 1 are in the file too.
    ASSERT_TRUE(w.input.startRecording(path.string()));
    // Two frames more than the script has lines for, which also compares how ended touches
    // disappear and what stays held afterwards.
    for (int f = 0; f < 6; ++f) {
      w.step();
      live.push_back(snapshot(w.input));
    }
    // The recording is closed before the next block loads the file.
    w.input.stopRecording();
  }
  {
    World world;
    auto& input = world.addSystem<InputSystem>();
    input.playScript(InputScript::load(path));
    for (int f = 0; f < 6; ++f) {
      // The same step length as in the recorded run, since readings that depend on frame time
      // would differ otherwise.
      world.step(1.0f / 60.0f);
      replayed.push_back(snapshot(input));
    }
  }
  std::filesystem::remove(path);
  EXPECT_EQ(live, replayed);
}

TEST(InputScriptTest, AMalformedScriptStopsTheProgramAtInstallWithItsLine) {
  auto path = std::filesystem::temp_directory_path() / ("hush_bad_" + std::to_string(::getpid()) + ".script");
  {
    std::ofstream out(path);
    out << "f1 key down W\nf2 key sideways W\n";
  }
  EngineConfig config;
  config.mode = RunMode::Headless;
  config.inputScriptPath = path.string();
  World world;
  try {
    installSystems(world, config);
    ADD_FAILURE() << "a malformed script was accepted";
  } catch (const StartupError& e) {
    // Looks for the path, line and problem inside the message, which leaves room for other words
    // around them in the startup error.
    EXPECT_NE(std::string(e.what()).find(path.string() + ":2: expected down or up after key"), std::string::npos)
        << e.what();
  }
  std::filesystem::remove(path);

  // A good script is installed and played.
  auto good = std::filesystem::temp_directory_path() / ("hush_good_" + std::to_string(::getpid()) + ".script");
  {
    std::ofstream out(good);
    out << "f1 key down W\n";
  }
  EngineConfig ok;
  ok.mode = RunMode::Headless;
  ok.inputScriptPath = good.string();
  ok.touch = true;
  World played;
  installSystems(played, ok);
  // The file is deleted before the first step, yet W still goes down: the script is read in full
  // during installation.
  std::filesystem::remove(good);
  ASSERT_NE(played.system<InputSystem>(), nullptr);
  EXPECT_TRUE(played.system<InputSystem>()->isMobile());
  played.step(1.0f / 60.0f);
  EXPECT_TRUE(played.system<InputSystem>()->keyDown(Key::W));
}
