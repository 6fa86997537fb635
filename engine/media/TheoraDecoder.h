#pragma once
// The Ogg and Theora side of video playback, kept behind this header so only
// the media module sees libogg and libtheora. A decoder walks one file's
// Theora stream picture by picture; the Vorbis stream is read once, whole,
// when a clip loads.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/level/Image.h"

namespace hush::media {

// What the headers of a file say, and its sound decoded.
struct OggVideoInfo {
  int width = 0, height = 0;  // the picture, without the coded frame's padding
  int fpsNumerator = 0, fpsDenominator = 1;
  std::int64_t frames = 0;  // pictures in the stream
  int soundChannels = 0;
  int soundRate = 0;
  std::vector<std::int16_t> sound;  // interleaved; empty without a sound stream
};

// Checks the whole file (headers, every picture packet, the sound) and reads
// what the clip needs. Throws std::runtime_error with a short reason.
OggVideoInfo probeOggVideo(const std::vector<std::uint8_t>& bytes);

class TheoraDecoder {
 public:
  // Throws std::runtime_error when the headers are not a Theora stream.
  explicit TheoraDecoder(const std::vector<std::uint8_t>& bytes);
  ~TheoraDecoder();
  TheoraDecoder(const TheoraDecoder&) = delete;
  TheoraDecoder& operator=(const TheoraDecoder&) = delete;

  // Decodes the next picture; writes it into out (RGBA) when convert is set,
  // so pictures skipped to catch up cost no colour conversion. False at the
  // end of the stream; throws std::runtime_error on a broken packet.
  bool next(Image* out);
  // Pictures decoded so far.
  std::int64_t decoded() const { return decoded_; }

 private:
  friend OggVideoInfo probeOggVideo(const std::vector<std::uint8_t>& bytes);
  struct State;
  std::unique_ptr<State> state_;
  std::int64_t decoded_ = 0;
};

}  // namespace hush::media
