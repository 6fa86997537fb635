/*
 * Reads an Ogg video into memory and turns it into a clip with its picture size, rate, length and
 * decoded sound. loadFile checks the size, reads the bytes and passes them to fromBytes, which
 * probes them and fills in the clip. Failures in loadFile are exceptions, so its caller gets no
 * half-read clip.
 */
#include "engine/media/VideoClip.h"

#include <fstream>
#include <stdexcept>

#include "engine/level/AssetLoaders.h"
#include "engine/media/TheoraDecoder.h"

namespace hush::media {

namespace {
// The intro clips are a few hundred kilobytes; a file far larger is refused
// before it is read into memory.
constexpr std::uintmax_t kMaxVideoFileBytes = 64u << 20;
}  // namespace

std::shared_ptr<VideoClip> VideoClip::loadFile(const std::filesystem::path& file) {
  std::error_code ec;
  // The error_code form does not throw filesystem_error for a missing file, so the message below
  // is the one reported.
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) throw std::runtime_error("cannot read the file");
  if (size > kMaxVideoFileBytes) throw std::runtime_error("the file is too large for a video clip");
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
    throw std::runtime_error("cannot read the file");
  return fromBytes(file.filename().string(), std::move(bytes));
}

std::shared_ptr<VideoClip> VideoClip::fromBytes(std::string name, std::vector<std::uint8_t> bytes) {
  const OggVideoInfo info = probeOggVideo(bytes);
  auto clip = std::make_shared<VideoClip>();
  clip->name_ = std::move(name);
  clip->bytes_ = std::move(bytes);
  clip->width_ = info.width;
  clip->height_ = info.height;
  clip->fps_ = static_cast<double>(info.fpsNumerator) / info.fpsDenominator;
  // Rate and length both come from the stored fraction: 300 pictures at 30000/1001 last 300 * 1001
  // / 30000 = 10.01 seconds.
  clip->length_ = static_cast<double>(info.frames) * info.fpsDenominator / info.fpsNumerator;
  if (!info.sound.empty())
    clip->sound_ =
        std::make_shared<AudioClip>(clip->name_ + " (sound)", info.soundChannels, info.soundRate, info.sound);
  return clip;
}

}  // namespace hush::media

HUSH_REGISTER_ASSET_LOADER(hush::media::VideoClip, hush::media::VideoClip::loadFile)
HUSH_PREFETCH_ASSET_FILES(hush::media::VideoClip, ".ogv")
