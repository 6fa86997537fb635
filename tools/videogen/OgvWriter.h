#pragma once
// Writes an Ogg file with a Theora picture stream and an optional Vorbis
// sound stream, interleaved by time so a streaming player reads it in order.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/level/Image.h"

namespace videogen {

class OgvWriter {
 public:
  struct Options {
    int width = 320, height = 180;
    int fps = 12;
    int quality = 40;       // Theora 0..63
    int soundRate = 22050;  // 0: no sound stream
    int soundChannels = 1;
    float soundQuality = 0.1f;  // Vorbis -0.1..1
  };

  explicit OgvWriter(const Options& options);
  ~OgvWriter();
  OgvWriter(const OgvWriter&) = delete;
  OgvWriter& operator=(const OgvWriter&) = delete;

  // An RGBA picture of the options' size, row 0 at the top.
  void addPicture(const hush::Image& rgba);
  // Interleaved samples in -1..1.
  void addSound(const std::vector<float>& samples);
  // Ends both streams and writes the file; false (and a message on stderr) on failure.
  bool finish(const std::filesystem::path& file);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace videogen
