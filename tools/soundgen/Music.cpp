#include "tools/soundgen/Music.h"

#include <algorithm>
#include <cmath>

namespace soundgen {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kCross = 6.0f;  // seconds of the end that fade into the start

struct TrackRecipe {
  std::uint32_t seed;
  float seconds;
  float rootHz;
  std::vector<int> scale;  // semitones above the root
  float droneInterval;     // semitones of the drone's second voice (6: the tritone)
  float chordSeconds;      // how long one pad chord swells
  float pluckEvery;        // mean seconds between music-box notes
  float windGain;
  float boomEvery;  // seconds between distant low blows, 0 for none
  float pulseHz;    // a slow throb under it all, 0 for none
};

float semis(float hz, float s) { return hz * std::pow(2.0f, s / 12.0f); }

// Two one-pole stages: a gentle lowpass whose corner may move every sample.
struct SoftLowpass {
  float a = 0, b = 0;
  float process(float x, float hz) {
    const float k = 1.0f - std::exp(-2 * kPi * hz / kRate);
    a += (x - a) * k;
    b += (a - b) * k;
    return b;
  }
};

// Detuned saws a tritone or fifth apart under a slowly breathing filter.
void drone(Buffer& out, const TrackRecipe& r) {
  const float voices[] = {r.rootHz, r.rootHz * 1.003f, semis(r.rootHz, r.droneInterval), r.rootHz * 0.5f};
  float phase[4] = {0, 0.25f, 0.5f, 0.75f};
  SoftLowpass lp;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    float x = 0;
    for (int k = 0; k < 4; ++k) {
      phase[k] += voices[k] / kRate;
      phase[k] -= std::floor(phase[k]);
      x += (2 * phase[k] - 1) * (k == 2 ? 0.5f + 0.5f * std::sin(2 * kPi * t / 23.0f) : 1.0f);
    }
    const float corner = 300 + 160 * std::sin(2 * kPi * t / 17.0f) + 80 * std::sin(2 * kPi * t / 7.3f);
    const float pulse = r.pulseHz > 0 ? 0.75f + 0.25f * std::sin(2 * kPi * r.pulseHz * t) : 1.0f;
    out[i] += lp.process(x, corner) * 0.22f * pulse;
  }
}

// Chords of three scale notes that swell in and out, overlapping, each voice
// with a slow vibrato; now and then a voice a semitone off rubs against it.
void pads(Buffer& out, const TrackRecipe& r, Noise& rng) {
  const float span = r.chordSeconds;
  for (float start = -span * 0.5f; start < static_cast<float>(out.size()) / kRate; start += span * 0.6f) {
    const std::size_t n = r.scale.size();
    const std::size_t first = static_cast<std::size_t>(rng.uniform() * static_cast<float>(n)) % n;
    float notes[4];
    for (int k = 0; k < 3; ++k) {
      const std::size_t step = first + static_cast<std::size_t>(2 * k);
      notes[k] = semis(r.rootHz * 4, static_cast<float>(r.scale[step % n] + 12 * static_cast<int>(step / n)));
    }
    notes[3] = rng.uniform() < 0.4f ? semis(notes[1], 1) : 0.0f;
    float phase[4] = {0, 0, 0, 0};
    const std::size_t from = static_cast<std::size_t>(std::max(0.0f, start) * kRate);
    const std::size_t to = std::min(out.size(), static_cast<std::size_t>((start + span) * kRate));
    for (std::size_t i = from; i < to; ++i) {
      const float t = static_cast<float>(i) / kRate;
      const float u = (t - start) / span;
      const float env = 0.5f - 0.5f * std::cos(2 * kPi * u);
      float x = 0;
      for (int k = 0; k < 4; ++k) {
        if (notes[k] <= 0) continue;
        phase[k] += notes[k] * (1.0f + 0.002f * std::sin(2 * kPi * (0.2f + 0.07f * static_cast<float>(k)) * t)) / kRate;
        const float s = std::sin(2 * kPi * phase[k]);
        x += (s + 0.2f * s * s * s) * (k == 3 ? 0.35f * env : 1.0f);
      }
      out[i] += x * env * 0.05f;
    }
  }
}

// A music box left running in an empty room: sparse, slightly out of tune,
// its notes ringing into the reverberation.
void plucks(Buffer& out, const TrackRecipe& r, Noise& rng) {
  float t = 1.0f + rng.uniform() * r.pluckEvery;
  const float end = static_cast<float>(out.size()) / kRate - kCross - 1.0f;
  const std::size_t n = r.scale.size();
  while (t < end) {
    const std::size_t step = static_cast<std::size_t>(rng.uniform() * static_cast<float>(n * 2)) % (n * 2);
    const float hz = semis(r.rootHz * 16, static_cast<float>(r.scale[step % n] + 12 * static_cast<int>(step / n))) *
                     (1.0f + 0.006f * rng.white());
    Buffer note = silence(3.0f);
    mixInto(note, mode(hz, 1.2f, 3.0f), 0.0f, 1.0f);
    mixInto(note, mode(hz * 2.01f, 0.5f, 3.0f), 0.0f, 0.4f);
    mixInto(note, mode(hz * 3.98f, 0.2f, 3.0f), 0.0f, 0.2f);
    mixInto(note, mode(hz * 5.43f, 0.08f, 3.0f), 0.0f, 0.15f);  // the tine's clang
    fadeEdges(note, 0.002f, 0.3f);
    mixInto(out, note, t, 0.06f * (0.6f + 0.4f * rng.uniform()));
    // Notes come in little falling runs, then a long silence.
    t += rng.uniform() < 0.5f ? 0.35f + 0.2f * rng.uniform() : r.pluckEvery * (0.5f + rng.uniform());
  }
}

// Wind at the windows: noise through a band whose centre drifts.
void wind(Buffer& out, const TrackRecipe& r, Noise& rng) {
  SoftLowpass lp, hp;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float centre = 500 + 350 * std::sin(2 * kPi * t / 13.0f) * std::sin(2 * kPi * t / 5.1f);
    const float x = rng.white();
    const float band = lp.process(x, centre * 1.6f) - hp.process(x, centre * 0.6f);
    const float gust = 0.5f + 0.5f * std::sin(2 * kPi * t / 11.0f + 1.3f);
    out[i] += band * gust * gust * r.windGain;
  }
}

// A far-off blow, as of a door somewhere in the house.
void booms(Buffer& out, const TrackRecipe& r, Noise& rng) {
  if (r.boomEvery <= 0) return;
  const float end = static_cast<float>(out.size()) / kRate - kCross - 3.0f;
  for (float t = r.boomEvery * (0.4f + 0.4f * rng.uniform()); t < end;
       t += r.boomEvery * (0.7f + 0.6f * rng.uniform())) {
    Buffer b = silence(3.0f);
    mixInto(b, mode(38 + 8 * rng.uniform(), 0.9f, 3.0f), 0.0f, 1.0f);
    Biquad lp = Biquad::lowpass(160);
    for (std::size_t i = 0; i < b.size(); ++i)
      b[i] += lp.process(rng.white()) * std::exp(-static_cast<float>(i) / kRate / 0.15f);
    fadeEdges(b, 0.01f, 0.5f);
    mixInto(out, b, t, 0.25f);
  }
}

Buffer track(const TrackRecipe& r) {
  Noise rng(r.seed);
  Buffer dry = silence(r.seconds + kCross);
  pads(dry, r, rng);
  plucks(dry, r, rng);
  reverb(dry, 3.5f, 0.8f);
  Buffer b = silence(r.seconds + kCross);
  drone(b, r);
  wind(b, r, rng);
  booms(b, r, rng);
  for (std::size_t i = 0; i < b.size(); ++i) b[i] += dry[i];
  // Warm up the first seconds' filters and echoes by folding the end over
  // them: the file then plays round without a seam.
  makeLoop(b, kCross);
  normalize(b, 0.5f);
  return b;
}

const TrackRecipe kTracks[] = {
    // A minor, phrygian: the half step above the root keeps it from settling.
    {5101, 96.0f, 55.0f, {0, 1, 3, 5, 7, 8, 10}, 6, 14.0f, 4.0f, 0.06f, 27.0f, 0.0f},
    // D harmonic minor with a slow throb like a held breath.
    {5102, 84.0f, 73.42f, {0, 2, 3, 5, 7, 8, 11}, 7, 12.0f, 5.5f, 0.05f, 0.0f, 0.23f},
    // F locrian, the darkest: more wind, fewer notes, blows far away.
    {5103, 110.0f, 43.65f, {0, 1, 3, 5, 6, 8, 10}, 6, 16.0f, 7.0f, 0.09f, 22.0f, 0.0f},
};

}  // namespace

std::vector<std::pair<std::string, Buffer>> musicTracks() {
  std::vector<std::pair<std::string, Buffer>> out;
  int n = 1;
  for (const TrackRecipe& r : kTracks) out.emplace_back("track_" + std::to_string(n++), track(r));
  return out;
}

}  // namespace soundgen
