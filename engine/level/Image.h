#pragma once
// CPU-side 8-bit image: RGBA for textures of materials and sprites and for
// screenshots, or one channel of coverage (glyph atlases), which is drawn as
// white with that coverage. The renderer uploads it and re-uploads when
// version changes.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/reflect/Codec.h"

namespace hush {

class Image {
 public:
  Image() : id_(nextId()) {}
  // channels: 4 (RGBA) or 1 (coverage).
  Image(int width, int height, int channels = 4);

  int width() const { return width_; }
  int height() const { return height_; }
  int channels() const { return channels_; }
  // Row 0 is the top row. Pixels let go of are read from the file again;
  // once handed out for writing, they are the image's own and kept.
  std::vector<std::uint8_t>& pixels();
  const std::vector<std::uint8_t>& pixels() const;
  void resize(int width, int height);

  // Lets go of the pixels of an image read from a file (once the GPU has its
  // copy); a no-op for an image made or changed in memory.
  void releasePixels() const;
  bool holdsPixels() const { return !pixels_.empty(); }
  void markChanged() { ++version_; }

  // Unique for the program's run; version changes with the pixels.
  std::uint64_t id() const { return id_; }
  std::uint64_t version() const { return version_; }

  std::uint8_t* at(int x, int y) { return &pixels()[(static_cast<std::size_t>(y) * width_ + x) * channels_]; }
  const std::uint8_t* at(int x, int y) const {
    return &pixels()[(static_cast<std::size_t>(y) * width_ + x) * channels_];
  }
  // Straight alpha of a pixel: its fourth channel, or a coverage image's only one.
  std::uint8_t alphaAt(int x, int y) const { return at(x, y)[channels_ - 1]; }

  // PNG, JPEG, ... through stb_image. Throws std::runtime_error on failure.
  static std::shared_ptr<Image> loadFile(const std::filesystem::path& file);
  // Writes a PNG; returns false and logs on failure.
  bool savePng(const std::filesystem::path& file) const;

 private:
  static std::uint64_t nextId();
  int width_ = 0;
  int height_ = 0;
  int channels_ = 4;
  void reload() const;
  mutable std::vector<std::uint8_t> pixels_;
  std::filesystem::path file_;  // where the pixels can be read again, while unchanged
  mutable bool released_ = false;
  std::uint64_t id_;
  std::uint64_t version_ = 1;
};

}  // namespace hush

HUSH_REFLECT_ASSET(hush::Image)
