#include <gtest/gtest.h>

#include <fstream>

#include "support/TempLevel.h"

#include "engine/audio/AudioMixerGroup.h"
#include "engine/audio/AudioServer.h"
#include "engine/core/World.h"
#include "engine/level/LevelLoader.h"
#include "engine/media/TheoraDecoder.h"
#include "engine/media/VideoPlayer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

using namespace hush;
using hush::media::VideoClip;
using hush::media::VideoPlayer;
using hush::testing::TempLevel;
namespace fs = std::filesystem;

namespace {

// A 64x48 test card at 8 pictures a second: red left half, blue right half,
// a white bar low down that crosses once a second; a 440 Hz tone.
const fs::path kCard = fs::path(HUSH_TEST_DIR) / "fixtures" / "card-12.5s.ogv";
constexpr float kDt = 1.0f / 50.0f;

std::vector<std::uint8_t> readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool near(const std::uint8_t* p, int r, int g, int b) {
  return std::abs(p[0] - r) < 40 && std::abs(p[1] - g) < 40 && std::abs(p[2] - b) < 40;
}

// Columns of the bar's row that read white.
std::pair<int, int> whiteSpan(const Image& img) {
  int lo = -1, hi = -1;
  for (int x = 0; x < img.width(); ++x)
    if (near(img.at(x, 44), 255, 255, 255)) {
      if (lo < 0) lo = x;
      hi = x;
    }
  return {lo, hi};
}

struct VideoScene {
  World world;
  AudioServer& audio = world.addSystem<AudioServer>();
  SceneObject& canvas = world.createObject("Canvas");
  SceneObject& screen = world.createObject("Screen", &canvas);
  SceneObject& mixer = world.createObject("Mixer");
  ui::UiImage* image;
  VideoPlayer* player;
  AudioMixerGroup* group;

  VideoScene() {
    canvas.addComponent<ui::Canvas>();
    screen.addComponent<ui::RectTransform>();
    image = &screen.addComponent<ui::UiImage>();
    group = &mixer.addComponent<AudioMixerGroup>();
    group->volume = -6.0f;
    SceneObject& o = world.createObject("Video");
    o.setActive(false);
    player = &o.addComponent<VideoPlayer>();
    player->clip = VideoClip::loadFile(kCard);
    player->target = image;
    player->output = group;
    world.step(kDt);
  }
  void runFor(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5); ++i) world.step(kDt);
  }
};

TEST(VideoClipTest, LengthSizeRateAndSoundComeFromTheFile) {
  auto clip = VideoClip::loadFile(kCard);
  EXPECT_DOUBLE_EQ(clip->length(), 12.5);
  EXPECT_EQ(clip->width(), 64);
  EXPECT_EQ(clip->height(), 48);
  EXPECT_DOUBLE_EQ(clip->framesPerSecond(), 8.0);
  ASSERT_NE(clip->sound(), nullptr);
  EXPECT_EQ(clip->sound()->channels(), 1);
  EXPECT_EQ(clip->sound()->sampleRate(), 8000);
  EXPECT_NEAR(clip->sound()->lengthSeconds(), 12.5, 0.05);
}

TEST(VideoPlayerTest, PlaysWhenSwitchedOnAndShowsRealPicturesByGameTime) {
  VideoScene s;
  EXPECT_FALSE(s.player->isPlaying());
  s.player->object().setActive(true);
  ASSERT_TRUE(s.player->isPlaying());
  ASSERT_EQ(s.image->sprite, s.player->frame());
  const Image& img = *s.player->frame();
  ASSERT_EQ(img.width(), 64);
  ASSERT_EQ(img.height(), 48);
  // The first picture is the card, decoded, not a blank image.
  EXPECT_TRUE(near(img.at(8, 20), 220, 20, 20));
  EXPECT_TRUE(near(img.at(56, 20), 20, 20, 220));
  EXPECT_EQ(whiteSpan(img).first, 0);

  // Half a second in: picture 4, the bar at x = 32.
  s.runFor(0.5);
  EXPECT_EQ(s.player->decodedFrames(), 5);
  const auto span = whiteSpan(*s.player->frame());
  EXPECT_NEAR(span.first, 32, 2);
  EXPECT_NEAR(span.second, 39, 2);
  // The full-screen image covers its canvas.
  EXPECT_EQ(s.screen.getComponent<ui::RectTransform>()->anchorMax, Vec2(1, 1));

  // Its sound plays on the object's source, through the mixer group.
  auto* source = s.player->getComponent<AudioSource>();
  ASSERT_NE(source, nullptr);
  EXPECT_TRUE(source->playing());
  EXPECT_EQ(source->clip, s.player->clip->sound());
  EXPECT_EQ(source->output, s.group);
  EXPECT_NEAR(source->lastGain(), std::pow(10.0f, -6.0f / 20.0f), 1e-3f);
}

TEST(VideoPlayerTest, EndsAtTheClipsLengthAndStopKeepsTheLastPicture) {
  VideoScene s;
  s.player->object().setActive(true);
  s.runFor(12.48);
  EXPECT_TRUE(s.player->isPlaying());
  s.runFor(0.04);
  EXPECT_FALSE(s.player->isPlaying());
  EXPECT_EQ(s.player->decodedFrames(), 100);
  EXPECT_DOUBLE_EQ(s.player->time(), 12.5);
  EXPECT_FALSE(s.player->getComponent<AudioSource>()->playing());
  EXPECT_EQ(s.image->sprite, s.player->frame());

  // Played again from the start, then stopped by hand mid-way.
  s.player->play();
  s.runFor(1.0);
  s.player->stop();
  const auto kept = whiteSpan(*s.image->sprite);
  s.runFor(1.0);
  EXPECT_FALSE(s.player->isPlaying());
  EXPECT_EQ(whiteSpan(*s.image->sprite), kept);
  EXPECT_FALSE(s.player->getComponent<AudioSource>()->playing());
}

// The Ogg pages of a file as (offset, length); the file is well formed.
std::vector<std::pair<std::size_t, std::size_t>> pagesOf(const std::vector<std::uint8_t>& f) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  for (std::size_t at = 0; at + 27 <= f.size();) {
    const std::size_t segments = f[at + 26];
    std::size_t body = 0;
    for (std::size_t i = 0; i < segments; ++i) body += f[at + 27 + i];
    const std::size_t length = 27 + segments + body;
    out.emplace_back(at, length);
    at += length;
  }
  return out;
}

// Ogg's page checksum (CRC-32, polynomial 0x04C11DB7, not reflected), so a
// spoiled page still reaches the codec instead of being dropped.
void resealPage(std::vector<std::uint8_t>& f, std::size_t at, std::size_t length) {
  for (int i = 22; i < 26; ++i) f[at + i] = 0;
  std::uint32_t crc = 0;
  for (std::size_t i = 0; i < length; ++i) {
    crc ^= static_cast<std::uint32_t>(f[at + i]) << 24;
    for (int b = 0; b < 8; ++b) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  for (int i = 0; i < 4; ++i) f[at + 22 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
}

TEST(VideoClipTest, DamagedFilesAreRefusedInOneLineNamingTheFile) {
  const auto card = readBytes(kCard);
  std::vector<std::uint8_t> holed = card;
  // Spoil a page in the middle: its checksum fails, the stream has a hole.
  for (std::size_t i = card.size() / 2; i < card.size() / 2 + 64; ++i) holed[i] ^= 0x5A;
  // A coded frame of 65535 x 65535 macroblocks around the small picture.
  std::vector<std::uint8_t> huge = card;
  const auto first = pagesOf(card)[0];
  const std::size_t packet = first.first + 27 + card[first.first + 26];
  for (std::size_t i = 10; i < 14; ++i) huge[packet + i] = 0xFF;
  resealPage(huge, first.first, first.second);
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* message;
  } cases[] = {
      {"text.ogv", {'h', 'e', 'l', 'l', 'o'}, "no Theora video stream"},
      {"empty.ogv", {}, "no Theora video stream"},
      {"headers.ogv", std::vector<std::uint8_t>(card.begin(), card.begin() + 120), "cut short"},
      {"holed.ogv", holed, "hole"},
      {"huge.ogv", huge, "coded frame size 1048560x1048560 is out of range"},
  };
  for (const auto& c : cases) {
    TempLevel dir;
    dir.write(std::string("video/") + c.name, std::string(c.bytes.begin(), c.bytes.end()));
    dir.write("level.json",
              std::string(R"({"objects": [{"name": "V", "components": [{"type": "VideoPlayer", "clip": "video/)") +
                  c.name + "\"}]}]}");
    World world;
    const auto r = LevelLoader::load(world, dir.folder());
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_NE(r.error.find(c.name), std::string::npos) << r.error;
    EXPECT_NE(r.error.find(c.message), std::string::npos) << c.name << ": " << r.error;
    EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
  }
}

TEST(VideoClipTest, SpoiledPacketsAreRefusedOrPlayedButNeverReadOutOfBounds) {
  // In every page in turn (headers included), bytes of the packet data are
  // spoiled and the page resealed, so libtheora and libvorbis see them. Each
  // copy either loads and decodes to its end, or is refused with a reason;
  // the sanitizer builds catch what a refusal cannot show.
  const auto card = readBytes(kCard);
  const auto pages = pagesOf(card);
  ASSERT_GE(pages.size(), 5u);
  int refused = 0, played = 0;
  for (const auto& [at, length] : pages) {
    const std::size_t header = 27 + card[at + 26];
    // About twenty places in each page, the first bytes of its packets among them.
    const std::size_t step = std::max<std::size_t>(5, (length - header) / 20);
    for (std::size_t from = header; from < length; from += step) {
      auto bytes = card;
      for (std::size_t i = from; i < std::min(length, from + 3); ++i)
        bytes[at + i] ^= static_cast<std::uint8_t>(0xA5 + i);
      resealPage(bytes, at, length);
      try {
        auto clip = VideoClip::fromBytes("spoiled.ogv", std::move(bytes));
        media::TheoraDecoder decoder(clip->bytes());
        Image img;
        while (decoder.next(&img)) ASSERT_EQ(img.width(), clip->width());
        ++played;
      } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()), "");
        ++refused;
      }
    }
  }
  EXPECT_GT(refused, 0);  // spoiled headers at least
  EXPECT_GT(played, 0);   // a spoiled picture is still a picture
}

}  // namespace
