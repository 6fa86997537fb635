/*
 * Makes and shapes mono sounds held as float buffers at kRate. Noise and Biquad work one sample
 * per call and carry state from call to call, while the free functions work on whole buffers, in
 * place or returning a new one. A finished buffer goes to writeOgg, which encodes it as Ogg
 * Vorbis.
 */
#include "tools/soundgen/Synth.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace soundgen {
namespace {
constexpr float kPi = 3.14159265358979f;
}

// A xorshift step. It can never leave a state of zero, which is why the constructor turns seed 0
// into 1. The low 24 bits are as many as a float holds exactly, and both 0 and 1 can come out.
float Noise::uniform() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return static_cast<float>(state_ & 0xFFFFFF) / 16777215.0f;
}

float Noise::white() { return uniform() * 2.0f - 1.0f; }

// A leaky sum of white noise: the factor 0.998 pulls it back towards zero, so it wanders without
// drifting off, and the clamp bounds it.
float Noise::brown() {
  brown_ = std::clamp(brown_ * 0.998f + white() * 0.04f, -1.0f, 1.0f);
  return brown_;
}

// Dividing by a0 here spares process() that term. The frequency must stay below kRate / 2: above
// it the sine turns negative and the filter becomes unstable.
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

// The gain at the centre frequency is 1 whatever q is; a higher q just narrows the band.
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
  // Reads z2_ from the previous sample, so it must run before z2_ is replaced.
  z1_ = b1_ * x - a1_ * y + z2_;
  z2_ = b2_ * x - a2_ * y;
  return y;
}

Buffer silence(float seconds) { return Buffer(static_cast<std::size_t>(seconds * kRate), 0.0f); }

// A negative start counts as 0, and whatever would run past the end of dst is dropped; dst does
// not grow.
void mixInto(Buffer& dst, const Buffer& src, float atSeconds, float gain) {
  const std::size_t start = static_cast<std::size_t>(std::max(0.0f, atSeconds) * kRate);
  for (std::size_t i = 0; i < src.size() && start + i < dst.size(); ++i) dst[start + i] += src[i] * gain;
}

void normalize(Buffer& b, float peak) {
  float m = 0;
  for (float s : b) m = std::max(m, std::abs(s));
  // Near silence is left as it is, which avoids dividing by zero.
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
  // At most half the buffer, so head and tail never overlap.
  const std::size_t n = std::min(b.size() / 2, static_cast<std::size_t>(crossSeconds * kRate));
  // The tail fades into the head; then the tail is dropped.
  for (std::size_t i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n);
    // Square roots keep the summed power of two unrelated signals constant; straight-line gains
    // would dip in the middle.
    const float gIn = std::sqrt(t), gOut = std::sqrt(1 - t);
    b[i] = b[i] * gIn + b[b.size() - n + i] * gOut;
  }
  // The new first sample is the old one at size - n, which directly followed the sample that is
  // now last, so the wrap is continuous.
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

void reverb(Buffer& b, float decaySeconds, float wet, float tailSeconds) {
  b.resize(b.size() + static_cast<std::size_t>(tailSeconds * kRate), 0.0f);
  const float combMs[] = {29.7f, 37.1f, 41.1f, 43.7f};
  Buffer out(b.size(), 0.0f);
  for (float ms : combMs) {
    const std::size_t d = static_cast<std::size_t>(ms * kRate / 1000);
    // Sets the loss per pass so that the echo is 60 dB down after decaySeconds: for 29.7 ms and 1
    // s, g is about 0.81.
    const float g = std::pow(10.0f, -3.0f * ms / 1000 / decaySeconds);
    Buffer line(d, 0.0f);
    float damp = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
      // The line is a ring: slot i % d holds what was stored d samples ago, so it must be read
      // before it is overwritten.
      const float y = line[i % d];
      damp = y * 0.6f + damp * 0.4f;  // walls swallow the highs first
      line[i % d] = b[i] + damp * g;
      out[i] += y * 0.25f;
    }
  }
  // Two short allpasses in series smear the combs' distinct echoes into a denser tail.
  for (float ms : {5.0f, 1.7f}) {
    const std::size_t d = static_cast<std::size_t>(ms * kRate / 1000);
    Buffer line(d, 0.0f);
    for (std::size_t i = 0; i < out.size(); ++i) {
      const float delayed = line[i % d];
      const float x = out[i] + delayed * 0.7f;
      line[i % d] = x;
      out[i] = delayed - x * 0.7f;
    }
  }
  // The dry sound is changed last because each comb reads it unaltered.
  for (std::size_t i = 0; i < b.size(); ++i) b[i] += out[i] * wet;
}

bool writeOgg(const char* path, const Buffer& b, double quality) {
  // The encoder crashes on a sample that is not a number; such a sound is a
  // fault of its recipe, reported rather than written.
  for (float s : b)
    if (!std::isfinite(s)) return false;
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  SNDFILE* f = sf_open(path, SFM_WRITE, &info);
  if (!f) return false;
  sf_command(f, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof(quality));
  // In pieces: the encoder fails on one very long write (a minute of music).
  constexpr std::size_t kPiece = 8192;
  bool ok = true;
  for (std::size_t at = 0; at < b.size() && ok; at += kPiece) {
    const sf_count_t n = static_cast<sf_count_t>(std::min(kPiece, b.size() - at));
    ok = sf_writef_float(f, b.data() + at, n) == n;
  }
  sf_close(f);
  return ok;
}

}  // namespace soundgen
