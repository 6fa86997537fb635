/*
 * Synthesises footsteps from a table of floor surfaces, and the panting after a sprint. A step is
 * two calls of impact, heel and toe, which shape noise and add damped modes from the surface's
 * row; footstepOn then fades and normalizes the sum, so the table's gains set the character of a
 * step and not its peak. The caller's variant becomes the seed, which fixes the pitch, the timing
 * and whether a wooden board creaks.
 */
#include "tools/soundgen/PlayerSounds.h"

#include <cmath>
#include <stdexcept>

namespace soundgen {

namespace {

constexpr float kPi = 3.14159265358979f;

struct Surface {
  const char* name;
  float burstDecay;   // seconds, how long the scrape of the sole lasts
  float burstAttack;  // seconds
  float lowpass, highpass;
  float bandHz, bandQ;
  float thumpHz, thumpDecay, thumpGain;
  // An entry with hz 0 is an empty slot, which impact skips; carpet and concrete have no ringing
  // modes at all.
  struct Mode {
    float hz, decay, gain;
  } modes[3];
  float grit;         // sparse crackle of grains under the sole
  float reflections;  // early reflections of a bare room
};

const Surface kSurfaces[] = {
    {"wood",
     0.012f,
     0.001f,
     3200,
     120,
     900,
     1.2f,
     90,
     0.045f,
     0.9f,
     {{210, 0.08f, 0.35f}, {470, 0.05f, 0.2f}, {0, 0, 0}},
     0.0f,
     0.12f},
    {"tile",
     0.004f,
     0.0005f,
     9000,
     1200,
     3500,
     2.0f,
     120,
     0.015f,
     0.3f,
     {{2300, 0.04f, 0.15f}, {3900, 0.025f, 0.08f}, {0, 0, 0}},
     0.0f,
     0.25f},
    {"carpet", 0.035f, 0.01f, 650, 60, 300, 0.7f, 70, 0.04f, 0.6f, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 0.0f, 0.0f},
    {"concrete",
     0.008f,
     0.0008f,
     6000,
     250,
     1800,
     0.8f,
     100,
     0.02f,
     0.45f,
     {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
     0.35f,
     0.3f},
};

// jitter scales the lowpass, band, thump and modes together, so a step sounds lighter or heavier
// as a whole; the highpass stays put.
Buffer impact(const Surface& s, Noise& rng, float gain, float jitter) {
  Buffer b = silence(0.35f);
  Biquad lp = Biquad::lowpass(s.lowpass * jitter), hp = Biquad::highpass(s.highpass);
  Biquad band = Biquad::bandpass(s.bandHz * jitter, s.bandQ);
  Biquad gritHp = Biquad::highpass(2000);
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float env = (t < s.burstAttack ? t / s.burstAttack : 1.0f) * std::exp(-t / s.burstDecay);
    float x = rng.white() * env;
    x = 0.6f * band.process(x) + 0.4f * x;
    x = hp.process(lp.process(x));
    if (s.grit > 0 && t < 0.07f && rng.uniform() < 0.015f) x += gritHp.process(rng.white()) * s.grit;
    b[i] = x;
  }
  mixInto(b, mode(s.thumpHz * jitter, s.thumpDecay, 0.3f), 0.0f, s.thumpGain);
  for (const auto& m : s.modes)
    if (m.hz > 0) mixInto(b, mode(m.hz * jitter, m.decay, 0.3f, rng.uniform() * kPi), 0.0f, m.gain);
  for (float& v : b) v *= gain;
  if (s.reflections > 0) {
    // Both reflections are taken from this copy; mixing b into itself would make the second one
    // echo the first as well.
    const Buffer dry = b;
    mixInto(b, dry, 0.023f, s.reflections);
    mixInto(b, dry, 0.041f, s.reflections * 0.6f);
  }
  return b;
}

Buffer footstepOn(const Surface& s, std::uint32_t seed) {
  Noise rng(seed);
  // Gives 0.9 to 1.1 for the heel; the toe's extra 1.1 makes it 0.99 to 1.21, always a little
  // higher than its own heel.
  const float jitter = 0.9f + 0.2f * rng.uniform();
  Buffer b = silence(0.5f);
  mixInto(b, impact(s, rng, 1.0f, jitter), 0.005f);                                  // heel
  mixInto(b, impact(s, rng, 0.45f, jitter * 1.1f), 0.055f + 0.03f * rng.uniform());  // toe
  if (std::string(s.name) == "wood" && seed % 2 == 0) {
    // A board that creaks under the weight.
    Buffer creak = silence(0.25f);
    Biquad lp = Biquad::lowpass(900);
    float phase = 0;
    for (std::size_t i = 0; i < creak.size(); ++i) {
      const float t = static_cast<float>(i) / kRate;
      const float f = 310 - 80 * t / 0.25f;
      phase += f / kRate;
      const float saw = 2 * (phase - std::floor(phase)) - 1;
      creak[i] = lp.process(saw * (0.5f + 0.5f * rng.uniform())) * std::sin(kPi * t / 0.25f);
    }
    mixInto(b, creak, 0.08f, 0.12f);
  }
  fadeEdges(b, 0.001f, 0.05f);
  normalize(b, 0.7f);
  return b;
}

Buffer breath(Noise& rng, float seconds, float formant, float gain, bool voiced) {
  Buffer b = silence(seconds);
  Biquad f1 = Biquad::bandpass(formant, 2.0f), f2 = Biquad::bandpass(formant * 2.2f, 3.0f);
  Biquad hp = Biquad::highpass(250), lp = Biquad::lowpass(4000);
  float glottal = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    // Rises in 0.06 s and falls over the last 60%: a breath of 0.32 s starts to fade at 0.128 s
    // and reaches zero at its end.
    const float env = std::min(1.0f, t / 0.06f) * std::min(1.0f, (seconds - t) / (seconds * 0.6f));
    float x = rng.white();
    x = f1.process(x) + 0.5f * f2.process(x);
    if (voiced) {
      glottal += 115.0f / kRate;
      // The product of the two sines holds 115 and 345 Hz in equal parts, added after the formants
      // so that they do not shape it.
      x += 0.15f * std::sin(2 * kPi * glottal) * std::sin(2 * kPi * glottal * 2);
    }
    b[i] = lp.process(hp.process(x)) * env * gain;
  }
  return b;
}

}  // namespace

Buffer outOfBreath() {
  Noise rng(4242);
  Buffer b = silence(3.2f);
  float t = 0.0f, intensity = 1.0f;
  // Each round is longer and weaker than the last. The four rounds start at about 0, 0.71, 1.48
  // and 2.30 s, and the last breath ends near 3.0 s, inside the buffer.
  while (t < 2.8f) {
    const float outLen = 0.32f + 0.1f * (1 - intensity);
    mixInto(b, breath(rng, outLen, 650, intensity, true), t);
    t += outLen + 0.05f;
    const float inLen = 0.26f + 0.08f * (1 - intensity);
    mixInto(b, breath(rng, inLen, 1100, intensity * 0.55f, false), t);
    t += inLen + 0.08f + 0.25f * (1 - intensity);
    intensity *= 0.86f;
  }
  fadeEdges(b, 0.01f, 0.3f);
  normalize(b, 0.6f);
  return b;
}

std::vector<std::string> surfaces() {
  std::vector<std::string> names;
  for (const Surface& s : kSurfaces) names.push_back(s.name);
  return names;
}

// The name must match the table exactly, or this throws. For wood the first letter is 119, so
// variant 1 gives the even seed 8038 and creaks, as does 3, while 2 and 4 do not. Carpet and
// concrete share a letter and so a seed, and differ only by their rows.
Buffer footstep(const std::string& surface, int variant) {
  for (const Surface& s : kSurfaces)
    if (surface == s.name) return footstepOn(s, static_cast<std::uint32_t>(variant * 7919 + s.name[0]));
  throw std::invalid_argument("no floor surface " + surface);
}

}  // namespace soundgen
