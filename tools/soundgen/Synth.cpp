#include "tools/soundgen/Synth.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace soundgen {
namespace {
constexpr float kPi = 3.14159265358979f;
}

float Noise::uniform() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return static_cast<float>(state_ & 0xFFFFFF) / 16777215.0f;
}

float Noise::white() { return uniform() * 2.0f - 1.0f; }

float Noise::brown() {
  brown_ = std::clamp(brown_ * 0.998f + white() * 0.04f, -1.0f, 1.0f);
  return brown_;
}

Biquad Biquad::lowpass(float hz, float q) {
  Biquad f;
  const float w = 2 * kPi * hz / kRate, c = std::cos(w), a = std::sin(w) / (2 * q), a0 = 1 + a;
  f.b0_ = (1 - c) / 2 / a0;
  f.b1_ = (1 - c) / a0;
  f.b2_ = f.b0_;
  f.a1_ = -2 * c / a0;
  f.a2_ = (1 - a) / a0;
  return f;
}

Biquad Biquad::highpass(float hz, float q) {
  Biquad f;
  const float w = 2 * kPi * hz / kRate, c = std::cos(w), a = std::sin(w) / (2 * q), a0 = 1 + a;
  f.b0_ = (1 + c) / 2 / a0;
  f.b1_ = -(1 + c) / a0;
  f.b2_ = f.b0_;
  f.a1_ = -2 * c / a0;
  f.a2_ = (1 - a) / a0;
  return f;
}

Biquad Biquad::bandpass(float hz, float q) {
  Biquad f;
  const float w = 2 * kPi * hz / kRate, c = std::cos(w), a = std::sin(w) / (2 * q), a0 = 1 + a;
  f.b0_ = a / a0;
  f.b1_ = 0;
  f.b2_ = -a / a0;
  f.a1_ = -2 * c / a0;
  f.a2_ = (1 - a) / a0;
  return f;
}

float Biquad::process(float x) {
  const float y = b0_ * x + z1_;
  z1_ = b1_ * x - a1_ * y + z2_;
  z2_ = b2_ * x - a2_ * y;
  return y;
}

Buffer silence(float seconds) { return Buffer(static_cast<std::size_t>(seconds * kRate), 0.0f); }

void mixInto(Buffer& dst, const Buffer& src, float atSeconds, float gain) {
  const std::size_t start = static_cast<std::size_t>(std::max(0.0f, atSeconds) * kRate);
  for (std::size_t i = 0; i < src.size() && start + i < dst.size(); ++i) dst[start + i] += src[i] * gain;
}

void normalize(Buffer& b, float peak) {
  float m = 0;
  for (float s : b) m = std::max(m, std::abs(s));
  if (m < 1e-9f) return;
  for (float& s : b) s *= peak / m;
}

void fadeEdges(Buffer& b, float inSeconds, float outSeconds) {
  const std::size_t in = std::min(b.size(), static_cast<std::size_t>(inSeconds * kRate));
  const std::size_t out = std::min(b.size(), static_cast<std::size_t>(outSeconds * kRate));
  for (std::size_t i = 0; i < in; ++i) b[i] *= static_cast<float>(i) / static_cast<float>(in);
  for (std::size_t i = 0; i < out; ++i) b[b.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
}

void makeLoop(Buffer& b, float crossSeconds) {
  const std::size_t n = std::min(b.size() / 2, static_cast<std::size_t>(crossSeconds * kRate));
  // The tail fades into the head; then the tail is dropped.
  for (std::size_t i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n);
    const float gIn = std::sqrt(t), gOut = std::sqrt(1 - t);
    b[i] = b[i] * gIn + b[b.size() - n + i] * gOut;
  }
  b.resize(b.size() - n);
}

Buffer mode(float hz, float decaySeconds, float seconds, float phase) {
  Buffer b = silence(seconds);
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    b[i] = std::sin(2 * kPi * hz * t + phase) * std::exp(-t / decaySeconds);
  }
  return b;
}

bool writeOgg(const char* path, const Buffer& b) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  SNDFILE* f = sf_open(path, SFM_WRITE, &info);
  if (!f) return false;
  double quality = 0.4;  // small files; these are short effects
  sf_command(f, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof(quality));
  const sf_count_t n = sf_writef_float(f, b.data(), static_cast<sf_count_t>(b.size()));
  sf_close(f);
  return n == static_cast<sf_count_t>(b.size());
}

}  // namespace soundgen
