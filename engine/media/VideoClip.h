#pragma once
// An Ogg file with a Theora video stream and, optionally, a Vorbis sound
// stream. Loading checks the headers, finds the length and decodes the sound
// into an AudioClip; the pictures are decoded while the clip plays.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/reflect/Codec.h"

namespace hush::media {

class VideoClip {
 public:
  const std::string& name() const { return name_; }
  int width() const { return width_; }  // picture size in pixels
  int height() const { return height_; }
  double framesPerSecond() const { return fps_; }
  // Seconds, from the last picture's end.
  double length() const { return length_; }
  // Null when the file has no sound.
  const std::shared_ptr<AudioClip>& sound() const { return sound_; }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

  // Throws std::runtime_error with the reason (the level loader adds the file).
  static std::shared_ptr<VideoClip> loadFile(const std::filesystem::path& file);
  static std::shared_ptr<VideoClip> fromBytes(std::string name, std::vector<std::uint8_t> bytes);

 private:
  std::string name_;
  std::vector<std::uint8_t> bytes_;
  int width_ = 0, height_ = 0;
  double fps_ = 0.0;
  double length_ = 0.0;
  std::shared_ptr<AudioClip> sound_;
};

}  // namespace hush::media

HUSH_REFLECT_ASSET(hush::media::VideoClip)
