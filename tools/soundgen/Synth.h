#pragma once
// Small synthesis kit for the generated sounds: noise, filters, envelopes.

#include <cstdint>
#include <vector>

namespace soundgen {

constexpr int kRate = 44100;

class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1) {}
  float white();    // -1..1
  float uniform();  // 0..1
  float brown();    // integrated, bounded
 private:
  std::uint32_t state_;
  float brown_ = 0.0f;
};

// Transposed direct form II biquad (RBJ cookbook).
class Biquad {
 public:
  static Biquad lowpass(float hz, float q = 0.707f);
  static Biquad highpass(float hz, float q = 0.707f);
  static Biquad bandpass(float hz, float q);
  float process(float x);

 private:
  float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  float z1_ = 0, z2_ = 0;
};

using Buffer = std::vector<float>;

Buffer silence(float seconds);
// Adds src into dst starting at the given time.
void mixInto(Buffer& dst, const Buffer& src, float atSeconds, float gain = 1.0f);
// Scales so the loudest sample reaches peak (0..1).
void normalize(Buffer& b, float peak);
// Short fades at both ends against clicks.
void fadeEdges(Buffer& b, float inSeconds, float outSeconds);
// Cross-fades the end into the start so the buffer loops without a seam.
void makeLoop(Buffer& b, float crossSeconds);
// An exponentially decaying damped sine.
Buffer mode(float hz, float decaySeconds, float seconds, float phase = 0.0f);

// A room's reverberation (parallel combs into allpasses) added to the dry
// sound: `decaySeconds` to fall by 60 dB, `wet` its level; the buffer grows
// by `tailSeconds` so the echo is not cut.
void reverb(Buffer& b, float decaySeconds, float wet, float tailSeconds = 0.0f);

// Vorbis quality -0.1..1: 0.4 for short effects, less for long music.
bool writeOgg(const char* path, const Buffer& b, double quality = 0.4);

}  // namespace soundgen
