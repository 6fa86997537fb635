/*
 * Exercises the audio path from sound file to mixed output: clips are loaded or synthesised,
 * sources play them in a stepped world, and the server's mix is captured as interleaved stereo and
 * measured. One step of 1/60 s at 48000 Hz yields 800 frames, which lets the tests compare a
 * position in the captured sound with game time. Captured samples add up from step to step until a
 * test clears its vector, and the vector has to stay alive while the server writes to it. Tests
 * that need a fresh mix, or a file finished before they read it, build further worlds of their
 * own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include <sndfile.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioServer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/BackgroundWork.h"
#include "engine/audio/OpenAlDevice.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

using namespace hush;
namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Samples are interleaved, so the vector holds frames times channels values, with the same sine in
// each channel. Rounding keeps 1.25 s at 44100 Hz at 55125 frames, where truncation could lose one
// if the product fell just short.
std::shared_ptr<AudioClip> tone(float seconds, float frequency = 440.0f, int rate = 48000, int channels = 1,
                                float amplitude = 0.5f) {
  const int frames = static_cast<int>(std::lround(seconds * rate));
  std::vector<float> s(static_cast<std::size_t>(frames) * channels);
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c)
      s[static_cast<std::size_t>(f) * channels + c] =
          amplitude * std::sin(2.0f * 3.14159265f * frequency * static_cast<float>(f) / static_cast<float>(rate));
  return std::make_shared<AudioClip>("tone", channels, rate, std::move(s));
}

// Root mean square of one channel of interleaved stereo, where 0 is left and 1 is right. fromFrame
// counts frames, not samples: 4800 skips the first 0.1 s at 48000 Hz. The result is 0 if there is
// no frame to measure, which also avoids a division by zero.
double rms(const std::vector<float>& stereo, int channel, std::size_t fromFrame = 0) {
  double sum = 0;
  std::size_t n = 0;
  for (std::size_t f = fromFrame; f * 2 + 1 < stereo.size(); ++f, ++n)
    sum += stereo[f * 2 + channel] * stereo[f * 2 + channel];
  return n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
}

class AudioServerTest : public ::testing::Test {
 protected:
  // world is declared before server, so it is already built when the server is added to it.
  AudioServerTest() : server(world.addSystem<AudioServer>()) {}

  // Leaves the spatial blend at its default, under which distance does not change the gain; tests
  // of positional sound set the blend themselves.
  AudioSource& makeSource(const std::shared_ptr<AudioClip>& clip, Vec3 at = Vec3(0.0f)) {
    SceneObject& o = world.createObject("Source");
    o.transform().setPosition(at);
    AudioSource& s = o.addComponent<AudioSource>();
    s.clip = clip;
    return s;
  }

  // The test's name is part of the path, so different tests running side by side do not write into
  // the same folder. The folder is created here, and the calling test removes it at its end.
  fs::path tempDir() {
    fs::path dir =
        fs::temp_directory_path() / ("hush_audio_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                     "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    return dir;
  }

  World world;
  AudioServer& server;
};

TEST_F(AudioServerTest, ClipsLoadFromWavFlacAndOggWithTheirLengthChannelsAndRate) {
  const fs::path dir = tempDir();
  struct Case {
    const char* file;
    int channels;
    int rate;
    float seconds;
  };
  for (const Case& c :
       {Case{"a.wav", 1, 22050, 0.5f}, Case{"b.flac", 2, 44100, 1.25f}, Case{"c.ogg", 2, 48000, 2.0f}}) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(tone(c.seconds, 440.0f, c.rate, c.channels)->save(dir / c.file));
    auto clip = AudioClip::loadFile(dir / c.file);
    EXPECT_EQ(clip->channels(), c.channels);
    EXPECT_EQ(clip->sampleRate(), c.rate);
    EXPECT_NEAR(clip->length(), c.seconds, 0.01f);
  }
  EXPECT_THROW(AudioClip::loadFile(dir / "missing.wav"), std::runtime_error);
  fs::remove_all(dir);
}

TEST_F(AudioServerTest, AClipEndsAtTheSameFrameEveryRunAndPitchScalesItsLength) {
  struct Case {
    float pitch;
    int endFrame;  // the frame after whose audio stage it no longer plays
  };
  // The end frame is 60 divided by the pitch: the 1 s tone takes 30 steps at pitch 2 and 120 at
  // pitch 0.5.
  for (const Case& c : {Case{1.0f, 60}, Case{2.0f, 30}, Case{0.5f, 120}}) {
    SCOPED_TRACE(c.pitch);
    AudioSource& s = makeSource(tone(1.0f));
    s.pitch = c.pitch;
    s.play();
    int frame = 0;
    // The bound of 1000 ends the loop if the source does not stop, so the test fails on the count
    // below instead of hanging.
    while (s.playing() && frame < 1000) {
      world.step(kFrame);
      ++frame;
    }
    EXPECT_EQ(frame, c.endFrame);
    EXPECT_FLOAT_EQ(s.playbackTime(), 0.0f);
  }
}

TEST_F(AudioServerTest, PauseHoldsThePositionAndResumeGoesOnLoopingWraps) {
  AudioSource& s = makeSource(tone(1.0f));
  s.loop = true;
  s.play();
  for (int i = 0; i < 30; ++i) world.step(kFrame);
  EXPECT_NEAR(s.playbackTime(), 0.5f, 1e-3f);
  s.pause();
  for (int i = 0; i < 30; ++i) world.step(kFrame);
  EXPECT_FALSE(s.playing());
  EXPECT_NEAR(s.playbackTime(), 0.5f, 1e-3f);
  s.resume();
  // The 0.5 s held over the pause and 45 more steps, or 0.75 s, make 1.25 s, which wraps to 0.25 s
  // in the 1 s clip.
  for (int i = 0; i < 45; ++i) world.step(kFrame);
  EXPECT_TRUE(s.playing());
  EXPECT_NEAR(s.playbackTime(), 0.25f, 1e-3f);

  // Deactivating the object stops it, and an inactive source refuses to play.
  s.object().setActive(false);
  EXPECT_FALSE(s.playing());
  s.play();
  EXPECT_FALSE(s.playing());
}

TEST_F(AudioServerTest, SetVolumeAppliesMoreThanOneAsOne) {
  AudioSource& s = makeSource(tone(1.0f));
  // setVolume holds the value to the range 0 to 1 at both ends, so a negative volume becomes 0.
  s.setVolume(2.0f);
  EXPECT_FLOAT_EQ(s.volume, 1.0f);
  s.setVolume(-1.0f);
  EXPECT_FLOAT_EQ(s.volume, 0.0f);
}

TEST_F(AudioServerTest, AStreamedClipSoundsTheSameAsOneHeldInMemory) {
  const fs::path dir = tempDir();
  // A rising tone, so that any slip in position changes the samples heard.
  std::vector<float> samples(48000 * 3 * 2);
  double phase = 0;
  for (std::size_t f = 0; f < samples.size() / 2; ++f) {
    // The phase is summed up frame by frame because the frequency keeps changing, from 200 Hz at
    // the start towards 920 Hz after 144000 frames. The right channel is a quarter turn ahead of
    // the left, so mixing up the channels would show too.
    phase += 2 * 3.14159265 * (200.0 + static_cast<double>(f) / 200.0) / 48000.0;
    samples[f * 2] = 0.4f * static_cast<float>(std::sin(phase));
    samples[f * 2 + 1] = 0.4f * static_cast<float>(std::cos(phase));
  }
  ASSERT_TRUE(AudioClip("sweep", 2, 48000, samples).save(dir / "sweep.wav"));
  // The second argument settles whether the clip is held or streamed; the checks at the end of the
  // test leave it out and let the clip decide.
  auto held = AudioClip::loadFile(dir / "sweep.wav", false);
  auto streamed = AudioClip::loadFile(dir / "sweep.wav", true);
  ASSERT_TRUE(streamed->streamed());
  EXPECT_EQ(streamed->samples(), nullptr);
  EXPECT_EQ(streamed->frames(), held->frames());

  // Plays a clip through a fixed course in a world of its own and returns the mix: 100 steps, a
  // pause of 10, then a seek to 2.5 s and 100 more. That last stretch lasts 1.67 s, so it passes
  // the clip's end at 3 s and goes on from the start. Both clips take the same course from a fresh
  // server, which is what allows the two mixes to be compared sample by sample.
  auto render = [&](const std::shared_ptr<AudioClip>& clip, bool spatial) {
    World w;
    AudioServer& a = w.addSystem<AudioServer>();
    w.createObject("Camera").addComponent<AudioListener>();
    AudioSource& s = w.createObject("S").addComponent<AudioSource>();
    s.transform().setPosition({2, 0, 2});
    s.clip = clip;
    s.loop = true;
    s.spatialBlend = spatial ? 1.0f : 0.0f;
    std::vector<float> heard;
    a.setCapture(&heard);
    s.play();
    for (int i = 0; i < 100; ++i) w.step(kFrame);
    s.pause();
    for (int i = 0; i < 10; ++i) w.step(kFrame);
    s.resume();
    s.setPlaybackTime(2.5f);
    for (int i = 0; i < 100; ++i) w.step(kFrame);  // wraps round the loop
    // Decoded afresh only to start and for the seek, never to catch up.
    EXPECT_LE(a.streamRestarts(), 2u);
    return heard;
  };
  for (bool spatial : {false, true}) {
    SCOPED_TRACE(spatial);
    const auto a = render(held, spatial);
    const auto b = render(streamed, spatial);
    ASSERT_EQ(a.size(), b.size());
    float worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
    EXPECT_LT(worst, 1e-3f);
    // The seek comes after step 110, at frame 88000, so measuring from frame 96000 covers only
    // sound played after it.
    EXPECT_GT(rms(b, 1, 48000 * 2), 0.05);  // ahead and to the right when positional
  }
  // Long files stream on their own.
  EXPECT_FALSE(AudioClip::loadFile(dir / "sweep.wav")->streamed());
  // 21 s at 8000 Hz. This clip and the 12 s one below are streamed without being asked to, while
  // the 3 s sweep above is not.
  ASSERT_TRUE(AudioClip("long", 1, 8000, std::vector<float>(8000 * 21, 0.0f)).save(dir / "long.wav"));
  auto longClip = AudioClip::loadFile(dir / "long.wav");
  EXPECT_TRUE(longClip->streamed());
  EXPECT_NEAR(longClip->length(), 21.0f, 1e-4f);
  // A room's tone of a dozen seconds is long enough.
  ASSERT_TRUE(AudioClip("tone", 1, 8000, std::vector<float>(8000 * 12, 0.0f)).save(dir / "tone.wav"));
  EXPECT_TRUE(AudioClip::loadFile(dir / "tone.wav")->streamed());
  fs::remove_all(dir);
}

TEST_F(AudioServerTest, AClipReadFromAFileIsDecodedAfterLoadAndHandedToTheBackendWithoutACopyKept) {
  const fs::path dir = tempDir();
  const auto original = tone(0.5f, 440.0f, 48000, 2);
  ASSERT_TRUE(original->save(dir / "tone.wav"));
  auto clip = AudioClip::loadFile(dir / "tone.wav");
  EXPECT_EQ(clip->frames(), original->frames());
  EXPECT_EQ(clip->channels(), 2);
  // The frame count and channels are known as soon as loadFile returns, but decoding goes on in
  // the background; only after the drain can the samples be expected to be there.
  BackgroundWork::drain();
  EXPECT_TRUE(clip->holdsSamples());

  AudioSource& s = makeSource(clip);
  std::vector<float> heard;
  server.setCapture(&heard);
  s.play();
  for (int i = 0; i < 10; ++i) world.step(kFrame);
  EXPECT_GT(rms(heard, 0), 0.1);
  EXPECT_FALSE(clip->holdsSamples());  // the backend's buffer is the one copy

  // Asked again, the clip decodes the file again, to the same samples.
  EXPECT_EQ(*clip->samples(), *original->samples());
  // A file gone since load gives silence of the clip's length, not a shorter clip.
  fs::remove(dir / "tone.wav");
  // Set up before samples() is called, because the warning is logged when the clip tries to decode
  // the missing file again.
  LogCapture log;
  const auto gone = clip->samples();
  EXPECT_EQ(gone->size(), original->samples()->size());
  EXPECT_TRUE(std::all_of(gone->begin(), gone->end(), [](std::int16_t v) { return v == 0; }));
  EXPECT_TRUE(log.contains(LogLevel::Warning, "AudioClip: cannot decode '" + (dir / "tone.wav").string() +
                                                  "' any more; it plays as silence"));
  // What is not a sound is still refused when read.
  std::ofstream(dir / "noise.wav") << "not a sound";
  EXPECT_THROW(AudioClip::loadFile(dir / "noise.wav"), std::runtime_error);
  fs::remove_all(dir);
}

TEST_F(AudioServerTest, LoopbackRendersExactlyFrameTimeTimesSampleRateAndWritesTheWavFile) {
  const fs::path dir = tempDir();
  const fs::path out = dir / "heard.wav";
  {
    // The inner scope destroys the world, and its server with it, before the file is opened for
    // reading, so that the frame count is checked on a finished file.
    World w;
    AudioServer::Options o;
    o.outputPath = out.string();
    AudioServer& a = w.addSystem<AudioServer>(o);
    EXPECT_FALSE(a.usingRealDevice());
    SceneObject& obj = w.createObject("S");
    AudioSource& s = obj.addComponent<AudioSource>();
    s.clip = tone(0.5f);
    s.play();
    for (int i = 0; i < 90; ++i) w.step(kFrame);
    // 90 steps of 1/60 s are 1.5 s, or 72000 frames at 48000 Hz.
    EXPECT_EQ(a.renderedFrames(), 72000u);
  }
  SF_INFO info{};
  SNDFILE* f = sf_open(out.string().c_str(), SFM_READ, &info);
  ASSERT_NE(f, nullptr);
  std::vector<float> data(static_cast<std::size_t>(info.frames) * 2);
  sf_readf_float(f, data.data(), info.frames);
  sf_close(f);
  EXPECT_EQ(info.frames, 72000);
  EXPECT_EQ(info.channels, 2);
  // The half-second tone is in the first half second and silence after it.
  std::vector<float> first(data.begin(), data.begin() + 2 * 23000);
  // The tone ends at frame 24000. Measuring up to 23000 here and from 25000 below leaves 1000
  // frames on either side, so the edge itself does not count.
  EXPECT_GT(rms(first, 0), 0.1);
  EXPECT_LT(rms(data, 0, 25000), 1e-3);
  fs::remove_all(dir);
}

TEST_F(AudioServerTest, BesideASoundDeviceALoopbackMirrorWritesTheFileInStepWithGameTime) {
  // Under CTest (ALSOFT_DRIVERS=null) the "sound device" is OpenAL Soft's null
  // output and the file comes from the mirror; on a machine without any
  // device the server falls back to the loopback device. Both must write it.
  const fs::path dir = tempDir();
  const fs::path out = dir / "mirror.wav";
  {
    World w;
    AudioServer::Options o;
    o.tryRealDevice = true;
    o.outputPath = out.string();
    AudioServer& a = w.addSystem<AudioServer>(o);
    ASSERT_TRUE(a.hasOutput());
    AudioSource& s = w.createObject("S").addComponent<AudioSource>();
    s.clip = tone(1.0f);
    s.play();
    std::vector<float> heard;
    a.setCapture(&heard);
    for (int i = 0; i < 30; ++i) w.step(kFrame);
    // 30 steps are half a second of game time, or 24000 frames, whatever pace a sound device plays
    // at.
    EXPECT_EQ(a.renderedFrames(), 24000u);
    EXPECT_GT(rms(heard, 0), 0.1);
  }
  SF_INFO info{};
  SNDFILE* f = sf_open(out.string().c_str(), SFM_READ, &info);
  ASSERT_NE(f, nullptr);
  sf_close(f);
  EXPECT_EQ(info.frames, 24000);
  fs::remove_all(dir);
}

TEST_F(AudioServerTest, WhatIsHeardStaysInStepWithTheGameTimeStateAcrossRatesAndPitches) {
  // A 44.1 kHz clip, silent but for a burst at 6 s of clip time, mixed at 48 kHz.
  std::vector<float> samples(44100 * 8, 0.0f);
  // Samples of alternating sign make a burst that is loud from its first sample, so a simple
  // threshold finds where it starts.
  for (int i = 44100 * 6; i < 44100 * 6 + 2000; ++i) samples[i] = (i % 2) ? 0.5f : -0.5f;
  auto clip = std::make_shared<AudioClip>("marker", 1, 44100, samples);
  for (float pitch : {1.0f, 1.25f, 0.8f}) {
    SCOPED_TRACE(pitch);
    World w;
    AudioServer& a = w.addSystem<AudioServer>();
    AudioSource& s = w.createObject("S").addComponent<AudioSource>();
    s.clip = clip;
    s.pitch = pitch;
    std::vector<float> heard;
    a.setCapture(&heard);
    s.play();
    // Runs to 6.5 s of clip time, half a second past the start of the burst. In game time the
    // burst is due at 6 / pitch: 4.8 s at pitch 1.25 and 7.5 s at 0.8.
    const int frames = static_cast<int>(std::ceil(6.5f / pitch * 60.0f));
    for (int i = 0; i < frames; ++i) w.step(kFrame);
    std::size_t first = 0;
    while (first * 2 < heard.size() && std::abs(heard[first * 2]) < 0.05f) ++first;
    // The search stops at the end of the capture if nothing reached 0.05, so this tells a burst
    // that was not heard from one that came late.
    ASSERT_LT(first * 2, heard.size());
    EXPECT_NEAR(static_cast<double>(first) / 48000.0, 6.0 / pitch, 0.005);
  }
}

TEST_F(AudioServerTest, ASourceAtPitchZeroHoldsItsPlaceAndTheBackendIsSetBackToIt) {
  // The backend cannot stop a voice's clock by pitch alone; the drift check
  // keeps it on the state, so the burst at 1 s is heard 1 s after the hold.
  std::vector<float> samples(48000 * 3, 0.0f);
  for (int i = 48000; i < 48000 + 2000; ++i) samples[i] = (i % 2) ? 0.5f : -0.5f;
  AudioSource& s = makeSource(std::make_shared<AudioClip>("marker", 1, 48000, samples));
  std::vector<float> heard;
  server.setCapture(&heard);
  s.pitch = 0.0f;
  s.play();
  // 300 steps hold the source for 5 s. The burst lies 1 s into the clip, so it is due 6 s into the
  // capture.
  for (int i = 0; i < 300; ++i) world.step(kFrame);
  EXPECT_FLOAT_EQ(s.playbackTime(), 0.0f);
  s.pitch = 1.0f;
  for (int i = 0; i < 90; ++i) world.step(kFrame);
  std::size_t first = 0;
  while (first * 2 < heard.size() && std::abs(heard[first * 2]) < 0.05f) ++first;
  EXPECT_NEAR(static_cast<double>(first) / 48000.0, 6.0, 0.015);
}

TEST_F(AudioServerTest, ASeekIsHeardAtTheNewPosition) {
  // First half silent, second half loud: starting at 0.5 s must be loud at once.
  std::vector<float> samples(48000, 0.0f);
  for (int i = 24000; i < 48000; ++i) samples[i] = (i % 2) ? 0.5f : -0.5f;
  AudioSource& s = makeSource(std::make_shared<AudioClip>("step", 1, 48000, samples));
  std::vector<float> heard;
  server.setCapture(&heard);
  s.play();
  // The seek comes after play() but before a step has run, so the first 800 frames mixed must
  // already come from the loud half.
  s.setPlaybackTime(0.5f);
  world.step(kFrame);
  EXPECT_GT(rms(heard, 0), 0.1);
}

TEST_F(AudioServerTest, APausedOrMutedSourceIsSilentAndResumesWhereItWas) {
  AudioSource& s = makeSource(tone(2.0f));
  std::vector<float> heard;
  server.setCapture(&heard);
  s.play();
  world.step(kFrame);
  EXPECT_GT(rms(heard, 0), 0.1);
  s.pause();
  // The server appends to the vector, so it is cleared to leave only the next step's sound to
  // measure.
  heard.clear();
  world.step(kFrame);
  EXPECT_LT(rms(heard, 0), 1e-4);
  // With mute set, resume() sets the source going without sound, and clearing mute later brings it
  // back without another play().
  s.mute = true;
  s.resume();
  // OpenAL Soft ramps a gain change over one mixed block against clicks, so
  // the frame after the change is the first silent one.
  world.step(kFrame);
  heard.clear();
  world.step(kFrame);
  EXPECT_LT(rms(heard, 0), 1e-4);
  s.mute = false;
  heard.clear();
  world.step(kFrame);
  EXPECT_GT(rms(heard, 0), 0.1);
}

TEST_F(AudioServerTest, TwoWorldsMixIndependently) {
  World other;
  AudioServer& otherServer = other.addSystem<AudioServer>();
  AudioSource& loud = makeSource(tone(1.0f));
  // A tone of amplitude 0 keeps this source playing in silence, so a level in this world's mix
  // could only have leaked in from the other one.
  other.createObject("Quiet").addComponent<AudioSource>().clip = tone(1.0f, 440.0f, 48000, 1, 0.0f);
  std::vector<float> a, b;
  server.setCapture(&a);
  otherServer.setCapture(&b);
  loud.play();
  other.find("Quiet")->getComponent<AudioSource>()->play();
  for (int i = 0; i < 10; ++i) {
    world.step(kFrame);
    other.step(kFrame);
  }
  EXPECT_GT(rms(a, 0), 0.1);
  EXPECT_LT(rms(b, 0), 1e-5);
}

TEST_F(AudioServerTest, ASpatialSoundIsLouderNearThanFarAndPannedToItsSide) {
  SceneObject& cam = world.createObject("Camera");
  cam.addComponent<AudioListener>();
  cam.transform().setPosition({0, 0, 0});
  bool stereo = false;
  float blend = 1.0f;
  // Plays a new tone at the given place for 10 steps and returns its level left and right. stereo
  // and blend are captured by reference, so the test changes them between calls.
  auto measure = [&](Vec3 at) {
    World& w = world;
    AudioSource& s = makeSource(tone(0.5f, 440.0f, 48000, stereo ? 2 : 1), at);
    s.spatialBlend = blend;
    s.rolloff = AudioRolloff::Linear;
    s.minDistance = 0.0f;
    s.maxDistance = 20.0f;
    std::vector<float> heard;
    server.setCapture(&heard);
    s.play();
    for (int i = 0; i < 10; ++i) w.step(kFrame);
    // The capture is taken off because heard is local to this call. The source stays in the world,
    // so it is also stopped, and a step run without capture, before the next measurement.
    server.setCapture(nullptr);
    s.stop();
    w.step(kFrame);
    return std::make_pair(rms(heard, 0), rms(heard, 1));
  };
  const auto nearAhead = measure({0, 0, 2});
  const auto farAhead = measure({0, 0, 15});
  const auto beyond = measure({0, 0, 25});
  EXPECT_GT(nearAhead.first, 2.0 * farAhead.first);
  EXPECT_GT(farAhead.first, 0.01);
  EXPECT_LT(beyond.first, 1e-4);
  // Linear rolloff: 2 m gives 0.9, 15 m gives 0.25 of the level.
  EXPECT_NEAR(nearAhead.first / farAhead.first, 0.9 / 0.25, 0.3);

  const auto right = measure({5, 0, 0});
  EXPECT_GT(right.second, 2.0 * right.first);
  // A stereo clip is played positionally as its mono downmix.
  stereo = true;
  const auto stereoRight = measure({5, 0, 0});
  EXPECT_GT(stereoRight.second, 2.0 * stereoRight.first);
  EXPECT_NEAR(stereoRight.second, right.second, 0.02);
  stereo = false;
  // A half blend is spread between the two: still to the right, less so.
  blend = 0.5f;
  const auto half = measure({5, 0, 0});
  blend = 1.0f;
  EXPECT_GT(half.second, 1.2 * half.first);
  // Left over right nears 1 as a sound moves to the middle, so the half blend must give a clearly
  // larger ratio than the full one.
  EXPECT_GT(half.first / half.second, 1.5 * right.first / right.second + 0.05);
  // Turning the listener to face +X puts that sound ahead, no longer to one side.
  cam.transform().setEulerAngles({0, 90, 0});
  const auto facing = measure({5, 0, 0});
  EXPECT_NEAR(facing.first, facing.second, 0.05 * facing.second);
}

TEST_F(AudioServerTest, DistanceGainFollowsTheRolloffAndTheSpatialBlend) {
  struct Case {
    AudioRolloff rolloff;
    float blend, minDistance, maxDistance, distance, gain;
  };
  // Linear falls from 1 at the minimum distance to 0 at the maximum: between 2 and 12 m, 7 m gives
  // (12 - 7) / 10 = 0.5. Logarithmic is the minimum over the distance, which is held between the
  // two limits: with 2 and 8 m, 100 m gives 2 / 8 = 0.25. The blend mixes this with a gain of 1,
  // so a half blend out of range still leaves 0.5.
  const Case cases[] = {
      {AudioRolloff::Linear, 1, 0, 20, 0, 1.0f},        {AudioRolloff::Linear, 1, 0, 20, 10, 0.5f},
      {AudioRolloff::Linear, 1, 2, 12, 1, 1.0f},        {AudioRolloff::Linear, 1, 2, 12, 7, 0.5f},
      {AudioRolloff::Linear, 1, 0, 20, 30, 0.0f},       {AudioRolloff::Linear, 0.5f, 0, 20, 30, 0.5f},
      {AudioRolloff::Logarithmic, 1, 1, 500, 0.5f, 1},  {AudioRolloff::Logarithmic, 1, 1, 500, 4, 0.25f},
      {AudioRolloff::Logarithmic, 1, 2, 8, 100, 0.25f}, {AudioRolloff::Logarithmic, 0, 1, 500, 100, 1.0f},
  };
  AudioSource& s = makeSource(tone(1.0f));
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "rolloff " << static_cast<int>(c.rolloff) << " blend " << c.blend
                                      << " distance " << c.distance);
    s.rolloff = c.rolloff;
    s.spatialBlend = c.blend;
    s.minDistance = c.minDistance;
    s.maxDistance = c.maxDistance;
    s.transform().setPosition({0, 0, c.distance});
    EXPECT_NEAR(AudioServer::gainFor(s, Vec3(0.0f)), c.gain, 1e-5f);
  }
}

TEST_F(AudioServerTest, TheMostRecentlyEnabledActiveListenerIsTheOneUsed) {
  SceneObject& a = world.createObject("A");
  AudioListener& la = a.addComponent<AudioListener>();
  SceneObject& b = world.createObject("B");
  AudioListener& lb = b.addComponent<AudioListener>();
  EXPECT_EQ(server.listener(), &lb);
  // With b inactive the server goes back to the listener enabled before it; activating b again
  // makes it the latest once more.
  b.setActive(false);
  EXPECT_EQ(server.listener(), &la);
  b.setActive(true);
  EXPECT_EQ(server.listener(), &lb);

  // The listener follows its object.
  a.setActive(false);
  b.transform().setPosition({0, 0, 10});
  // The listener at z 10 is 5 m away, which gives 1 - 5 / 20 = 0.75. Moved to z 5 it is 10 m away,
  // and the gain drops to 0.5.
  AudioSource& s = makeSource(tone(1.0f), {0, 0, 15});
  s.spatialBlend = 1.0f;
  s.rolloff = AudioRolloff::Linear;
  s.minDistance = 0.0f;
  s.maxDistance = 20.0f;
  s.play();
  world.step(kFrame);
  EXPECT_NEAR(s.lastGain(), 0.75f, 1e-4f);
  b.transform().setPosition({0, 0, 5});
  world.step(kFrame);
  EXPECT_NEAR(s.lastGain(), 0.5f, 1e-4f);
}

TEST_F(AudioServerTest, ANonSpatialSoundIsTheSameEverywhere) {
  SceneObject& cam = world.createObject("Camera");
  cam.addComponent<AudioListener>();
  AudioSource& near = makeSource(tone(1.0f), {0, 0, 1});
  // At 300 m a positional source would be far quieter than one at 1 m; with the default blend both
  // keep a gain of 1.
  AudioSource& far = makeSource(tone(1.0f), {300, 0, 0});
  near.play();
  far.play();
  world.step(kFrame);
  EXPECT_FLOAT_EQ(near.lastGain(), 1.0f);
  EXPECT_FLOAT_EQ(far.lastGain(), 1.0f);
}

TEST_F(AudioServerTest, MixerFindsGroupsByPathAndItsParametersSetTheGroupChainVolume) {
  SceneObject& mixerObj = world.createObject("Mixer");
  AudioMixer& mixer = mixerObj.addComponent<AudioMixer>();
  SceneObject& master = world.createObject("Master", &mixerObj);
  SceneObject& sfx = world.createObject("SFX", &master);
  SceneObject& explosion = world.createObject("Explosion", &sfx);
  SceneObject& common = world.createObject("Common", &sfx);
  AudioMixerGroup& gMaster = master.addComponent<AudioMixerGroup>();
  AudioMixerGroup& gSfx = sfx.addComponent<AudioMixerGroup>();
  AudioMixerGroup& gExplosion = explosion.addComponent<AudioMixerGroup>();
  common.addComponent<AudioMixerGroup>();
  mixer.exposedParameters = {{"MasterVolume", &gMaster}, {"SFXVolume", &gSfx}};

  // Paths follow the object tree below the mixer and leave out the mixer's own name. Names are
  // matched whole, so "plosion" finds nothing, and "Master" finds one group, not those under it as
  // well.
  EXPECT_EQ(gExplosion.path(), "Master/SFX/Explosion");
  EXPECT_EQ(gExplosion.mixer(), &mixer);
  EXPECT_EQ(mixer.findGroup("Explosion"), &gExplosion);
  EXPECT_EQ(mixer.findGroup("Master/SFX/Explosion"), &gExplosion);
  EXPECT_EQ(mixer.findGroup("SFX"), &gSfx);
  EXPECT_EQ(mixer.findGroup("plosion"), nullptr);
  EXPECT_EQ(mixer.findMatchingGroups("Master").size(), 1u);

  // -6.0206 dB is a factor of 10^(-6.0206 / 20), or 0.5, which is the gain left for the chain once
  // SFXVolume is back at 0 dB.
  EXPECT_TRUE(mixer.setParameter("MasterVolume", -6.0206f));
  // A value under -80 dB is kept as -80, and that counts as silence: the chain's gain is then 0,
  // not the small remainder the decibel formula would give.
  EXPECT_TRUE(mixer.setParameter("SFXVolume", -200.0f));
  float db = 0;
  EXPECT_TRUE(mixer.getParameter("SFXVolume", db));
  EXPECT_FLOAT_EQ(db, -80.0f);
  EXPECT_FALSE(mixer.setParameter("NoSuch", 0.0f));
  EXPECT_FALSE(mixer.getParameter("NoSuch", db));
  EXPECT_FLOAT_EQ(gExplosion.chainGain(), 0.0f);
  mixer.setParameter("SFXVolume", 0.0f);
  EXPECT_NEAR(gExplosion.chainGain(), 0.5f, 1e-4f);

  AudioSource& s = makeSource(tone(1.0f));
  s.output = &gExplosion;
  s.volume = 0.5f;
  s.play();
  world.step(kFrame);
  // 0.5 from the source's own volume times 0.5 from its group chain.
  EXPECT_NEAR(s.lastGain(), 0.25f, 1e-4f);
  s.mute = true;
  world.step(kFrame);
  EXPECT_FLOAT_EQ(s.lastGain(), 0.0f);
  // Muting takes the gain to 0 but does not stop the source.
  EXPECT_TRUE(s.playing());
}

}  // namespace

TEST_F(AudioServerTest, BothDevicesHaveAtLeastTheVoicesTheGameAsksFor) {
  // Under CTest the default device is OpenAL Soft's null output.
  const auto loopback = OpenAlDevice::openLoopback(48000);
  ASSERT_NE(loopback, nullptr);
  EXPECT_GE(loopback->voiceLimit(), OpenAlDevice::kVoices);
  // Without a sound device there may be nothing to open, and the check is then left out; the
  // loopback device above has to open in any case.
  if (const auto device = OpenAlDevice::openDefault()) {
    EXPECT_GE(device->voiceLimit(), OpenAlDevice::kVoices);
  }
}

// Measures one voice alone, then one source more than the limit in a second world, and compares
// the two levels. The tone's amplitude is 0.5 divided by the limit, so a full set of voices peaks
// at 0.5 and is not clipped.
TEST_F(AudioServerTest, EveryVoiceUpToTheLimitIsHeardAndOneMoreIsLoggedNotHeard) {
  const int limit = server.voiceLimit();
  ASSERT_GE(limit, OpenAlDevice::kVoices);
  // In phase, the tones add up: the mix's level counts the voices heard.
  const auto clip = tone(1.0f, 440.0f, 48000, 1, 0.5f / static_cast<float>(limit));
  std::vector<float> one;
  server.setCapture(&one);
  makeSource(clip).play();
  for (int i = 0; i < 20; ++i) world.step(kFrame);
  // Leaves out the first 4800 frames, or six steps, so that the start of playing does not weigh on
  // the level. The crowd is measured over the same stretch, as the ratio needs.
  const double single = rms(one, 0, 4800);

  World crowd;
  AudioServer& crowdServer = crowd.addSystem<AudioServer>();
  std::vector<float> heard;
  crowdServer.setCapture(&heard);
  LogCapture log;
  // Counts up to and including limit, so limit + 1 sources are started and one of them finds no
  // voice.
  for (int i = 0; i <= limit; ++i) {
    AudioSource& s = crowd.createObject("Source").addComponent<AudioSource>();
    s.clip = clip;
    s.play();
  }
  for (int i = 0; i < 20; ++i) crowd.step(kFrame);
  EXPECT_NEAR(rms(heard, 0, 4800) / single, limit, limit * 0.01);
  // The message is expected once for the whole run, though the source stays without a voice over
  // many steps.
  EXPECT_EQ(
      log.count("AudioServer: all " + std::to_string(limit) + " voices are in use; sounds beyond them are not heard"),
      1);
}
