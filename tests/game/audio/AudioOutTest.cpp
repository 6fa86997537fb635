/*
 * Runs the built program twice on a small generated level and compares the sound files it writes.
 * The level holds a listener and one half-second hum to its right. The two outputs must match
 * sample for sample, and the first is then measured for length, direction, loudness and the
 * silence after the hum.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sndfile.h>

#include "engine/audio/AudioClip.h"

namespace fs = std::filesystem;

namespace {

// The program itself, headless: --audio-out renders what the listener hears,
// frame time x sample rate samples per frame, the same on every run.
TEST(AudioOutTest, AHeadlessRunWritesWhatTheListenerHearsInStepWithGameTime) {
  // The process id keeps test processes running at the same time out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("hush_audio_out_level_" + std::to_string(::getpid()));
  fs::create_directories(dir / "sounds");
  // 24000 samples at 48000 Hz last half a second.
  std::vector<float> s(24000);
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = 0.4f * std::sin(static_cast<float>(i) * 0.07f);
  ASSERT_TRUE(hush::AudioClip("hum", 1, 48000, s).save(dir / "sounds" / "hum.wav"));
  // The temporary stream closes at the end of this statement, so the level is fully on disk before
  // the program starts.
  std::ofstream(dir / "level.json") << R"({ "objects": [
    { "name": "Camera", "components": [ { "type": "AudioListener" } ] },
    { "name": "Hum", "position": [3, 0, 0], "components": [ { "type": "AudioSource", "clip": "sounds/hum.wav",
        "playOnEnable": true, "spatialBlend": 1, "rolloff": "Linear", "minDistance": 0, "maxDistance": 10 } ] } ] })";

  auto run = [&](const fs::path& out) {
    // The null driver lets OpenAL Soft run on a machine without a sound device.
    const std::string cmd = std::string("ALSOFT_DRIVERS=null \"") + HUSH_BINARY + "\" --level \"" + dir.string() +
                            "\" --headless --frames 90 --audio-out \"" + out.string() + "\" > /dev/null";
    return std::system(cmd.c_str());
  };
  auto read = [](const fs::path& file, SF_INFO& info) {
    std::vector<float> data;
    SNDFILE* f = sf_open(file.string().c_str(), SFM_READ, &info);
    if (!f) return data;
    // libsndfile counts a frame as one sample per channel, so the buffer needs frames times
    // channels.
    data.resize(static_cast<std::size_t>(info.frames) * info.channels);
    sf_readf_float(f, data.data(), info.frames);
    sf_close(f);
    return data;
  };
  ASSERT_EQ(run(dir / "a.wav"), 0);
  ASSERT_EQ(run(dir / "b.wav"), 0);
  SF_INFO info{}, infoB{};
  const std::vector<float> a = read(dir / "a.wav", info);
  const std::vector<float> b = read(dir / "b.wav", infoB);
  // 48000 / 60 = 800 samples for each of the 90 frames, 1.5 seconds in all.
  EXPECT_EQ(info.frames, 90 * 800);
  EXPECT_EQ(info.samplerate, 48000);
  ASSERT_EQ(info.channels, 2);
  EXPECT_EQ(a, b);

  // The half-second hum, 3 m to the right at 0.7 of its level, then silence.
  double left = 0, right = 0, after = 0;
  // The hum ends near frame 24000. Stopping at 23000 here and starting at 25000 below keeps the
  // edge out of both sums.
  for (std::size_t f = 0; f < 23000; ++f) {
    left += a[f * 2] * a[f * 2];
    right += a[f * 2 + 1] * a[f * 2 + 1];
  }
  for (std::size_t f = 25000; f < static_cast<std::size_t>(info.frames); ++f) after += a[f * 2 + 1] * a[f * 2 + 1];
  EXPECT_GT(right, 4.0 * left);
  // Linear rolloff from 0 to 10 leaves 1 - 3 / 10 = 0.7 at 3 m. A sine's RMS is its peak over the
  // square root of 2, so about 0.198 is expected.
  EXPECT_NEAR(std::sqrt(right / 23000), 0.7 * 0.4 / std::sqrt(2.0), 0.05);
  EXPECT_LT(after, 1e-3);
  fs::remove_all(dir);
}

}  // namespace
