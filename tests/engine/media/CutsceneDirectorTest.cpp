/*
 * Plays cutscene timelines in small loaded levels and checks what their tracks do to the scene and
 * when. A level text is built around a timeline, Scene writes the files, loads the level and finds
 * the director, and the tests then call play, stop or rewind and step the world in fixed frames.
 * Effects are read back from the scene's objects, from a counter component that signal keys call
 * by name, and from a list filled by the dialog handler. The last test feeds in faulty timelines,
 * which have to fail when the level loads, before any play.
 */
#include <gtest/gtest.h>

#include "support/ExpectNear.h"
#include "support/TempLevel.h"

#include "engine/anim/AnimationStateMachine.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/level/LevelLoader.h"
#include "engine/media/CutsceneDirector.h"
#include "engine/reflect/TypeRegistry.h"

using namespace hush;
using hush::media::CutsceneDirector;
using hush::testing::expectNear;
using hush::testing::TempLevel;

namespace {

class SignalCounter : public Component {
 public:
  int count = 0;
  // Game time of each hit, so a test can check when a signal ran as well as how often.
  std::vector<double> times;
  void Hit() {
    ++count;
    times.push_back(gameTime());
  }
  // Lets a signal key stop the very director that is firing it, the case where a run ends in the
  // middle of a frame.
  void StopDirector() {
    if (auto* d = object().world().findComponent<CutsceneDirector>(true)) d->stop();
  }
};

}  // namespace

HUSH_REGISTER_TYPES(registerCutsceneTestTypes) {
  // Timeline events name these as "SignalCounter.Hit" and "SignalCounter.StopDirector"; the call
  // goes by these strings, not by the C++ names.
  registry.component<SignalCounter>("SignalCounter")
      .op("Hit", &SignalCounter::Hit)
      .op("StopDirector", &SignalCounter::StopDirector);
}

namespace {

// 50 frames make one second, and the key times in kTimeline are whole multiples of it, so those
// keys fall on a frame.
constexpr float kDt = 0.02f;

// A camera glide from (0,0,0) to (10,0,0) over 2 s, a switch, a dialog key and
// a signal at 3 s; the timeline comes from a file of its own or inline.
const char* kTimeline = R"({
  "duration": 4,
  "tracks": [
    {"kind": "transform", "target": "/Camera", "keys": [
      {"time": 0, "position": [0, 0, 0], "rotation": [0, 0, 0]},
      {"time": 2, "position": [10, 0, 0], "rotation": [0, 90, 0]}]},
    {"kind": "active", "target": "/Prop", "keys": [{"time": 1, "active": false}]},
    {"kind": "animation", "target": "/Figure", "keys": [{"time": 1.5, "state": "Wave"}]},
    {"kind": "audio", "target": "/Speaker", "keys": [{"time": 2, "clip": "knock.wav"}]},
    {"kind": "dialog", "keys": [{"time": 0.5, "key": "Start"}]},
    {"kind": "signal", "keys": [{"time": 3, "events": [{"target": "/Counter", "call": "SignalCounter.Hit"}]}]}
  ]})";

// The field is pasted in as raw JSON, so it must be a complete value: a timeline object, or a path
// that brings its own quotes.
std::string level(const std::string& timelineField) {
  return R"({"objects": [
    {"name": "Camera"}, {"name": "Prop"},
    {"name": "Figure", "components": [{"type": "AnimationStateMachine", "defaultState": "Idle",
      "states": [{"name": "Idle"}, {"name": "Wave"}]}]},
    {"name": "Speaker", "components": [{"type": "AudioSource"}]},
    {"name": "Counter", "components": [{"type": "SignalCounter"}]},
    {"name": "Director", "components": [{"type": "CutsceneDirector", "timeline": )" +
         timelineField + R"(}]}]})";
}

// One loaded level with its director running by hand. The dialog handler captures this object's
// address, so a Scene must not be copied or moved.
struct Scene {
  TempLevel dir;
  World world;
  CutsceneDirector* director = nullptr;
  SignalCounter* counter = nullptr;
  std::vector<std::string> dialogKeys;

  explicit Scene(const std::string& levelJson, const std::string& timelineFile = "") {
    if (!timelineFile.empty()) dir.write("cutscenes/start.json", timelineFile);
    // Written before the load because the audio track names it; kTimeline would otherwise point at
    // a file that is not there.
    AudioClip("knock", 1, 8000, std::vector<float>(800, 0.5f)).save(dir.folder() / "knock.wav");
    dir.write("level.json", levelJson);
    const auto r = LevelLoader::load(world, dir.folder());
    // An EXPECT, since gtest's ASSERT macros return from the function and cannot be used in a
    // constructor. After a failed load the pointers below may be null.
    EXPECT_TRUE(r.ok) << r.error;
    // Passing true also finds a director on an inactive object, which the play-on-enable test
    // depends on.
    director = world.findComponent<CutsceneDirector>(true);
    counter = world.findComponent<SignalCounter>();
    CutsceneDirector::setDialogHandler(world, [this](const std::string& k) { dialogKeys.push_back(k); });
    world.step(kDt);  // the level's first frame
  }
  SceneObject& find(const char* name) { return *world.find(name); }
  void runFor(double seconds) {
    // Adding 0.5 rounds to the nearest frame count, so float error in kDt cannot lose a frame:
    // 0.98 s gives 49 steps and 0.02 s gives 1.
    for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5); ++i) world.step(kDt);
  }
};

class CutsceneDirectorTimelineSource : public ::testing::TestWithParam<bool> {};

TEST_P(CutsceneDirectorTimelineSource, SignalRunsItsEventListOnceAtItsTimeAndTracksApply) {
  const bool fromFile = GetParam();
  // One timeline text takes two routes: pasted into the level, or written to a file with the level
  // holding just its quoted path. The checks that follow are the same for both.
  Scene s(level(fromFile ? "\"cutscenes/start.json\"" : kTimeline), fromFile ? kTimeline : "");
  ASSERT_NE(s.director, nullptr);
  EXPECT_DOUBLE_EQ(s.director->duration(), 4.0);
  s.director->play();
  // The level's first frame has already passed, so signal times are measured from here and not
  // from zero.
  const double start = s.world.time().time;
  EXPECT_TRUE(s.director->isPlaying());

  s.runFor(1.0);  // half way along the glide, eased linearly
  // One second of the two-second glide: 10 * 1 / 2 = 5.
  expectNear(s.find("Camera").transform().position(), Vec3(5, 0, 0), 1e-3f);
  // The key's time is 1 s, and a key is already applied in the frame that reaches its time.
  EXPECT_FALSE(s.find("Prop").activeSelf());
  EXPECT_EQ(s.dialogKeys, std::vector<std::string>{"Start"});

  EXPECT_EQ(s.find("Figure").getComponent<AnimationStateMachine>()->currentState().name, "Idle");
  s.runFor(1.0);  // 2 s: the figure waves and the speaker knocks
  EXPECT_EQ(s.find("Figure").getComponent<AnimationStateMachine>()->currentState().name, "Wave");
  auto* speaker = s.find("Speaker").getComponent<AudioSource>();
  EXPECT_TRUE(speaker->playing());
  ASSERT_NE(speaker->clip, nullptr);
  EXPECT_EQ(speaker->clip->name(), "knock");

  // Steps so far are 50 + 50 + 49 = 149, one short of the 150 that make 3 s; the next call adds
  // that one.
  s.runFor(0.98);  // 2.98 s: the signal has not run
  EXPECT_EQ(s.counter->count, 0);
  s.runFor(0.02);
  ASSERT_EQ(s.counter->count, 1);
  EXPECT_NEAR(s.counter->times[0] - start, 3.0, 1e-6);
  // The last transform key was at 2 s, and the camera holds it from then on.
  expectNear(s.find("Camera").transform().position(), Vec3(10, 0, 0), 1e-4f);

  s.runFor(2.0);  // past the end: done, and nothing fired twice
  EXPECT_FALSE(s.director->isPlaying());
  // Five seconds have been stepped since play, yet the director's time stops at the duration of 4.
  EXPECT_DOUBLE_EQ(s.director->time(), 4.0);
  EXPECT_EQ(s.counter->count, 1);
  EXPECT_EQ(s.dialogKeys.size(), 1u);
}

// Runs the test twice, with false for the inline timeline and true for the file.
INSTANTIATE_TEST_SUITE_P(InlineAndFile, CutsceneDirectorTimelineSource, ::testing::Bool());

TEST(CutsceneDirectorTest, StopLeavesTheSceneAsTheLastAppliedKeyLeftIt) {
  Scene s(level(kTimeline));
  s.director->play();
  s.runFor(0.5);
  const Vec3 held = s.find("Camera").transform().position();
  // A quarter of the glide: 10 * 0.5 / 2 = 2.5.
  EXPECT_NEAR(held.x, 2.5f, 1e-3f);
  s.director->stop();
  // Enough to carry a run that had not stopped to 3.5 s, past the prop's key at 1 s and the signal
  // at 3 s.
  s.runFor(3.0);
  expectNear(s.find("Camera").transform().position(), held);
  EXPECT_TRUE(s.find("Prop").activeSelf());  // its key at 1 s never came
  EXPECT_EQ(s.counter->count, 0);
  EXPECT_FALSE(s.director->isPlaying());

  // Playing again starts over and fires every key again.
  s.director->play();
  s.runFor(4.0);
  EXPECT_EQ(s.counter->count, 1);
  // The dialog key at 0.5 s was reached in the stopped run as well, so it counts once for each of
  // the two plays.
  EXPECT_EQ(s.dialogKeys.size(), 2u);
}

// A restart mid-scene: the switched prop and the moved camera go back to how
// they stood when the scene began, and later keys never fire.
TEST(CutsceneDirectorTest, RewindPutsBackWhatItsSwitchAndTransformTracksChanged) {
  Scene s(level(kTimeline));
  // Moves the camera away from both its loaded place and the first key, so rewind can only pass by
  // restoring the pose it had when play was called.
  s.find("Camera").transform().setLocalPosition({0, 5, 0});
  s.director->play();
  // Past the prop's key at 1 s and still before the signal at 3 s, so there is something to put
  // back and something that must not fire later.
  s.runFor(1.5);
  ASSERT_FALSE(s.find("Prop").activeSelf());
  s.director->rewind();
  EXPECT_FALSE(s.director->isPlaying());
  EXPECT_TRUE(s.find("Prop").activeSelf());
  expectNear(s.find("Camera").transform().localPosition(), Vec3(0, 5, 0));
  // Compares the forward direction instead of the quaternion, as q and -q are the same rotation.
  expectNear(s.find("Camera").transform().localRotation() * Vec3(0, 0, 1), Vec3(0, 0, 1));
  s.runFor(3.0);
  EXPECT_EQ(s.counter->count, 0);
  // Rewinding again, with no play since, changes nothing.
  s.find("Prop").setActive(false);
  // The saved state was used up by the first rewind; were it applied again, it would switch the
  // prop back on.
  s.director->rewind();
  EXPECT_FALSE(s.find("Prop").activeSelf());
}

TEST(CutsceneDirectorTest, SignalThatStopsItsDirectorEndsTheRunThere) {
  // Several keys due in one frame fire in time order; a stop among them wins.
  Scene s(level(R"({"tracks": [
    {"kind": "signal", "keys": [
      {"time": 0.01, "events": [{"target": "/Counter", "call": "SignalCounter.Hit"}]},
      {"time": 0.015, "events": [{"target": "/Counter", "call": "SignalCounter.StopDirector"}]},
      {"time": 0.019, "events": [{"target": "/Counter", "call": "SignalCounter.Hit"}]}]}]})"));
  // The three keys lie at 0.01, 0.015 and 0.019 s, all inside the first frame of 0.02 s. The first
  // hit counts, the stop follows, and the second hit is dropped, which leaves the count at 1.
  s.director->play();
  s.runFor(1.0);
  EXPECT_EQ(s.counter->count, 1);
  EXPECT_FALSE(s.director->isPlaying());
}

TEST(CutsceneDirectorTest, PlayOnEnableStartsWhenItsObjectIsSwitchedOn) {
  Scene s(R"({"objects": [
    {"name": "Counter", "components": [{"type": "SignalCounter"}]},
    {"name": "Director", "active": false, "components": [{"type": "CutsceneDirector", "playOnEnable": true,
      "timeline": {"tracks": [{"kind": "signal", "keys": [{"time": 0.5, "events": [
        {"target": "/Counter", "call": "SignalCounter.Hit"}]}]}]}}]}]})");
  // A full second passes while the object is off, twice the time of the key at 0.5 s, so a
  // director that ran anyway would be noticed.
  s.runFor(1.0);
  EXPECT_EQ(s.counter->count, 0);
  s.find("Director").setActive(true);
  // Checked before any step: switching the object on starts the play within the setActive call.
  EXPECT_TRUE(s.director->isPlaying());
  s.runFor(1.0);
  EXPECT_EQ(s.counter->count, 1);
}

TEST(CutsceneDirectorTest, BadTimelinesAreRefusedWithTheirPlace) {
  // A message is just the part of the error that must appear. Places count from 0, so for keys at
  // 2 s and then 1 s the fault lies at keys[1], the first key that goes back in time.
  const struct {
    const char* timeline;
    const char* file;  // a timeline file's text, or null
    const char* message;
  } cases[] = {
      {R"({"tracks": [{"kind": "wobble", "keys": []}]})", nullptr, ".tracks[0]: \"kind\" must be one of"},
      {R"({"tracks": [{"kind": "active", "keys": []}]})", nullptr, ".tracks[0]: this kind of track needs \"target\""},
      {R"({"tracks": [{"kind": "active", "target": "/Nowhere", "keys": []}]})", nullptr, "/Nowhere"},
      {R"({"tracks": [{"kind": "animation", "target": "/Counter", "keys": []}]})", nullptr,
       "has no AnimationStateMachine"},
      {R"({"tracks": [{"kind": "signal", "keys": [{"time": 2, "events": []}, {"time": 1, "events": []}]}]})", nullptr,
       ".tracks[0].keys[1]: keys must be in increasing time"},
      {R"({"tracks": [{"kind": "dialog", "keys": [{"time": -1, "key": "x"}]}]})", nullptr,
       ".tracks[0].keys[0]: \"time\" must be"},
      {R"({"tracks": [{"kind": "transform", "target": "/Counter", "keys": [{"time": 0}]}]})", nullptr,
       "needs \"position\" or \"rotation\""},
      {R"({"tracks": [], "speed": 2})", nullptr, "unknown key 'speed' in a timeline"},
      {R"({"duration": 1, "tracks": [{"kind": "dialog", "keys": [{"time": 2, "key": "x"}]}]})", nullptr,
       "\"duration\" must be"},
      {R"("cutscenes/start.json")", "{\"tracks\": [", "cannot load 'cutscenes/start.json': not valid JSON"},
      {R"("cutscenes/start.json")", R"({"tracks": [{"kind": "signal", "keys": [{"time": 0, "events": 3}]}]})",
       "timeline file 'cutscenes/start.json': .tracks[0].keys[0].events"},
      {R"("../outside.json")", nullptr, "outside"},
  };
  for (const auto& c : cases) {
    // A new folder and world for each case, so a timeline file or object from an earlier one
    // cannot affect the result.
    TempLevel dir;
    if (c.file) dir.write("cutscenes/start.json", c.file);
    dir.write("level.json", level(c.timeline));
    World world;
    const auto r = LevelLoader::load(world, dir.folder());
    EXPECT_FALSE(r.ok) << c.timeline;
    EXPECT_NE(r.error.find(c.message), std::string::npos) << c.timeline << "\n  got: " << r.error;
    // Whatever the cause, the error also has to name the component's field, so the reader of a
    // level with many components can find the timeline at fault.
    EXPECT_NE(r.error.find("CutsceneDirector.timeline"), std::string::npos) << r.error;
  }
}

}  // namespace
