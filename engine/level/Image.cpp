/*
 * Holds 8-bit pixels in memory and lets those read from a file be dropped and fetched again on
 * demand. loadFile records the path in file_, releasePixels frees memory only while that path is
 * set, and either pixels() call brings the data back through reload. Resizing or handing out
 * writable pixels clears file_, and from then on the pixels exist only in memory.
 */
#include "engine/level/Image.h"

#include <atomic>
#include <cstring>
#include <stdexcept>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "engine/core/Log.h"
#include "engine/level/AssetLoaders.h"

namespace hush {

std::uint64_t Image::nextId() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

Image::Image(int width, int height, int channels) : channels_(channels == 1 ? 1 : 4), id_(nextId()) {
  resize(width, height);
}

void Image::resize(int width, int height) {
  file_.clear();
  released_ = false;
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<std::size_t>(width) * height * channels_, 0);
  markChanged();
}

std::vector<std::uint8_t>& Image::pixels() {
  // Reloading comes first because it needs file_, which the next line clears.
  reload();
  file_.clear();
  return pixels_;
}

const std::vector<std::uint8_t>& Image::pixels() const {
  reload();
  return pixels_;
}

void Image::releasePixels() const {
  if (file_.empty() || released_) return;
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  std::vector<std::uint8_t>().swap(pixels_);
  released_ = true;
}

void Image::reload() const {
  if (!released_) return;
  released_ = false;
  int w = 0, h = 0, n = 0;
  stbi_uc* data = stbi_load(file_.string().c_str(), &w, &h, &n, 4);
  // Filled before the copy, so a file that is gone or has changed its size still leaves a buffer
  // of the expected length.
  pixels_.assign(static_cast<std::size_t>(width_) * height_ * 4, 255);
  if (data && w == width_ && h == height_)
    std::memcpy(pixels_.data(), data, pixels_.size());
  else
    log::warning("Image: '" + file_.string() + "' cannot be read again; it is drawn white");
  stbi_image_free(data);
}

std::shared_ptr<Image> Image::loadFile(const std::filesystem::path& file) {
  int w = 0, h = 0, n = 0;
  stbi_uc* data = stbi_load(file.string().c_str(), &w, &h, &n, 4);
  if (!data) throw std::runtime_error(std::string("not a readable image (") + stbi_failure_reason() + ")");
  auto img = std::make_shared<Image>(w, h);
  std::memcpy(img->pixels_.data(), data, static_cast<std::size_t>(w) * h * 4);
  stbi_image_free(data);
  // An absolute path still finds the file if the working directory changes before a reload.
  img->file_ = std::filesystem::absolute(file);
  return img;
}

bool Image::savePng(const std::filesystem::path& file) const {
  if (width_ <= 0 || height_ <= 0) return false;
  if (!stbi_write_png(file.string().c_str(), width_, height_, channels_, pixels().data(), width_ * channels_)) {
    log::error("Could not write the image '" + file.string() + "'.");
    return false;
  }
  return true;
}

HUSH_REGISTER_ASSET_LOADER(Image, Image::loadFile)
HUSH_PREFETCH_ASSET_FILES(Image, ".png", ".jpg", ".jpeg")

}  // namespace hush
