#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/app/ScriptDriver.h"
#include "engine/input/InputScript.h"
#include "engine/render/Camera.h"
#include "game/world/InventorySystem.h"
#include "tests/game/testbed/TestbedRig.h"
#include "tests/support/TempLevel.h"

using namespace hush;
using testbed::TestbedRig;

namespace {

// From the menu to play, as a player's hands would do it.
const std::string kStart =
    "press /Screens/Intro Video/Skip\n"
    "press /Screens/Menu/Start btn\n"
    "wait until task Find within 20s\n";

// The rig's constructor has loaded the level and stepped once before the script is handed over.
// The name given to the parser is the one failure messages begin with.
struct ScriptedTestbed : TestbedRig {
  explicit ScriptedTestbed(const std::string& script) {
    world.system<InputSystem>()->playScript(InputScript::parse(script, "walk.input"));
  }
  const std::string& failure() const { return world.system<app::ScriptDriver>()->failure(); }
  // Returns without complaint when the limit passes first, so a caller has to check the outcome
  // itself.
  void play(float limitSeconds) {
    runUntil([&] { return world.system<InputSystem>()->scriptFinished(); }, limitSeconds);
  }
};

TEST(TestbedScriptTest, VerbsPickUpTheTorchClimbTheStairsToTheBedroomAndFaceTheWardrobe) {
  TestbedRig t;
  t.world.system<InputSystem>()->playScript(InputScript::load(HUSH_TEST_DIR "/fixtures/walkthrough.input"));
  auto failure = [&] { return t.world.system<app::ScriptDriver>()->failure(); };
  t.runUntil([&] { return t.world.system<InputSystem>()->scriptFinished(); }, 90);
  // Checked before the finished flag, so a step that failed shows its own message.
  ASSERT_EQ(failure(), "");
  ASSERT_TRUE(t.world.system<InputSystem>()->scriptFinished());
  EXPECT_TRUE(t.world.findComponent<InventorySystem>(true)->inventory.count("flashlight"));
  const Vec3 at = t.player->transform().position();
  // Height is checked apart from x and z, since those alone would also accept a spot on the floor
  // below.
  EXPECT_GT(at.y, 2.0f) << "upstairs";
  EXPECT_TRUE(at.x > -16.0f && at.x < -8.0f && at.z > 13.6f && at.z < 19.8f)
      << "in the bedroom: " << at.x << ", " << at.z;
  const Vec3 eye = t.camera->transform().position();
  const Vec3 wardrobe = t.at("/Testbed/House/Bedroom/Wardrobe").transform().position();
  // The dot product of the two unit directions is the cosine of the angle between them; 2 degrees
  // corresponds to about 0.9994.
  const float off = glm::degrees(std::acos(glm::dot(glm::normalize(wardrobe - eye), t.camera->transform().forward())));
  EXPECT_LT(off, 2.0f);
}

TEST(TestbedScriptTest, FaceSettlesOnItsTargetWhateverTheLookSensitivity) {
  for (float sensitivity : {0.3f, 1.0f, 2.5f, 5.0f}) {
    ScriptedTestbed t(kStart +
                      "face /Testbed/Furniture/Bookshelf within 4s\nface /World Objects/Ceiling Fan within 4s\n");
    // The constructor queues the script without stepping, so the new sensitivity is in place
    // before the first scripted frame.
    t.camera->getComponent<PlayerCameraController>()->sensitivity = sensitivity;
    t.play(40);
    EXPECT_EQ(t.failure(), "") << "sensitivity " << sensitivity;
  }
}

TEST(TestbedScriptTest, AStepThatCannotBeDoneSaysWhy) {
  // Each failure is a fragment to be found anywhere in the message, which leaves out the parts
  // that depend on where the player ended up, such as the distance still to go.
  const struct {
    const char* line;
    const char* failure;
  } cases[] = {
      {"goto /Testbed/House/Bedroom/Mattress within 2s",
       "walk.input:4: goto /Testbed/House/Bedroom/Mattress within 2s: not there within 2s, "},
      // The way to the storage room runs through the closed corridor door.
      {"goto /Testbed/Kit/Storage Table within 6s", " m away, stuck at /Hunt/Corridor Door/Pivot/Leaf"},
      // Nothing usable in view, where E would do nothing: what the view meets instead (play begins
      // looking level along the showcase room, whatever the pointer did over the menu).
      {"use",
       "walk.input:4: use: the interaction button /HUD/Use Button: not shown after 2s (the view's centre meets "
       "nothing within 5.0 m)"},
  };
  for (const auto& c : cases) {
    ScriptedTestbed t(kStart + c.line + "\n");
    t.play(40);
    EXPECT_NE(t.failure().find(c.failure), std::string::npos) << t.failure();
  }
}

// A fixture that cannot be opened gives an empty string. Callers append "quit" directly, so the
// fixture has to end with a newline or the two lines would run together.
std::string walkthrough() {
  std::ifstream in(HUSH_TEST_DIR "/fixtures/walkthrough.input");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct HushRun {
  int status = -1;
  std::string out, err;
};

// Writes the script into the folder, runs the program on it and waits for its end. A pipe carries
// only standard output, so errors go to a file beside the script. The fixed seed keeps separate
// runs comparable. Runs sharing a folder overwrite each other's script and error file and use the
// same data directory.
HushRun hush(const hush::testing::TempLevel& folder, const std::string& script,
             const std::string& options = "--frames 3000") {
  folder.write("walk.input", script);
  const std::string dir = folder.folder().string();
  const std::string cmd = "HUSH_DATA_DIR=" + dir + "/data " + HUSH_BINARY + " --headless " + options +
                          " --seed 1 --level " + HUSH_SOURCE_DIR + "/levels/testbed --input " + dir + "/walk.input 2>" +
                          dir + "/err";
  HushRun r;
  FILE* pipe = popen(cmd.c_str(), "r");
  std::array<char, 512> buf{};
  while (pipe && fgets(buf.data(), buf.size(), pipe)) r.out += buf.data();
  const int status = pipe ? pclose(pipe) : -1;
  // pclose returns a wait status, not the exit code: on Linux an exit with 3 arrives as 768 and is
  // unpacked to 3. A run ended by a signal, or a pipe that never opened, stays -1.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::unique_ptr<FILE, int (*)(FILE*)> err(fopen((dir + "/err").c_str(), "r"), fclose);
  while (err && fgets(buf.data(), buf.size(), err.get())) r.err += buf.data();
  return r;
}

TEST(TestbedScriptTest, TheProgramEndsAFailedExpectWithExitThreeAndOneLine) {
  hush::testing::TempLevel folder;
  const std::string file = folder.folder().string() + "/walk.input";
  const HushRun held = hush(folder, kStart + "expect hidden false\nexpect task Find\nquit\n");
  EXPECT_EQ(held.status, 0) << held.err;
  EXPECT_EQ(held.err, "");
  const HushRun broken = hush(folder, kStart + "expect panel menu\nquit\n");
  EXPECT_EQ(broken.status, 3);
  EXPECT_EQ(broken.err, file + ":4: expected panel menu, found []\n");
  EXPECT_NE(broken.out.find("\"frames\":"), std::string::npos) << "the report still tells where the run stopped";
  // A walkthrough cut short by the frame limit has not passed.
  const HushRun cut = hush(folder, kStart + "quit\n", "--frames 100");
  EXPECT_EQ(cut.status, 3);
  EXPECT_EQ(cut.err, file + ":3: wait until task Find within 20s: not done when the run's 100 frames ended\n");
  // A field that does not exist is refused before the run, like a malformed line.
  const HushRun unknown = hush(folder, "expect lifes 3\n");
  EXPECT_EQ(unknown.status, 2);
  // rfind from position 0 matches only at the start, which leaves the list of fields after the
  // prefix open.
  EXPECT_EQ(unknown.err.rfind("hush: " + file + ":1: unknown report field 'lifes' (the fields: ", 0), 0u)
      << unknown.err;
}

TEST(TestbedScriptTest, InTouchModeTheWalkthroughPlaysWithTheStickADraggedFingerAndTheUseButton) {
  hush::testing::TempLevel folder;
  const HushRun r = hush(folder, walkthrough() + "quit\n", "--touch --frames 5000");
  EXPECT_EQ(r.status, 0) << r.err;
  const auto report = nlohmann::json::parse(r.out, nullptr, false);
  // Stops here on unreadable output, because indexing a value that is not an object would throw.
  ASSERT_TRUE(report.is_object()) << r.out;
  EXPECT_EQ(report["game"]["inventory"], nlohmann::json::parse(R"(["flashlight"])"));
  EXPECT_GT(report["Player"]["position"][1].get<float>(), 2.0f) << "upstairs";
}

// The verbs act only through input: what they gave, recorded and played
// back as plain events, ends the run exactly where it ended.
TEST(TestbedScriptTest, ARecordedWalkthroughPlaysBackToTheSamePlace) {
  hush::testing::TempLevel folder;
  const std::string recording = folder.folder().string() + "/recorded.input";
  const HushRun walked = hush(folder, walkthrough() + "quit\n", "--frames 5000 --record " + recording);
  ASSERT_EQ(walked.status, 0) << walked.err;
  std::ifstream in(recording);
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::string recorded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(recorded.find("goto"), std::string::npos) << "a recording holds plain events";
  const HushRun replayed = hush(folder, recorded, "--frames 5000");
  ASSERT_EQ(replayed.status, 0) << replayed.err;
  // Whole reports are compared, the frame count included, so the replay must also stop on the same
  // frame.
  EXPECT_EQ(nlohmann::json::parse(walked.out), nlohmann::json::parse(replayed.out));
}

}  // namespace
