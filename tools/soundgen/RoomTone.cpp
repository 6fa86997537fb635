/*
 * Renders a room's steady background sample by sample: filtered noise and sines are summed under a
 * slow swell, then the buffer is closed into a loop and scaled. The noise layers draw in turn from
 * one seeded generator, so adding or reordering draws changes the whole result.
 */
#include "tools/soundgen/RoomTone.h"

#include <cmath>

namespace soundgen {

namespace {
constexpr float kPi = 3.14159265358979f;
}

Buffer roomTone(const RoomToneRecipe& r) {
  Noise rng(r.seed);
  Buffer b = silence(r.seconds);
  Biquad lowRumble = Biquad::lowpass(r.rumbleHz), air = Biquad::lowpass(r.airHighHz),
         airHp = Biquad::highpass(r.airLowHz);
  Biquad whir = Biquad::bandpass(r.whirHz > 0 ? r.whirHz : 100, 2.0f);
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float swell = 0.8f + 0.2f * std::sin(2 * kPi * 0.09f * t) * std::sin(2 * kPi * 0.031f * t + 1.0f);
    float x = lowRumble.process(rng.brown()) * r.rumbleGain;
    x += airHp.process(air.process(rng.white())) * r.airGain;
    x += r.humGain * std::sin(2 * kPi * r.humHz * t) + r.humGain * 0.5f * std::sin(2 * kPi * r.humHz * 2 * t + 0.3f);
    for (int k = 1; k <= r.buzzHarmonics; ++k)
      x += r.buzzGain / static_cast<float>(k) *
           std::sin(2 * kPi * r.humHz * 2 * static_cast<float>(k) * t + 0.7f * static_cast<float>(k));
    if (r.whirGain > 0) x += whir.process(rng.white()) * r.whirGain * (0.85f + 0.15f * std::sin(2 * kPi * 1.3f * t));
    b[i] = x * swell;
  }
  // The cross-fade shortens the default 11 s to 10 s. Scaling comes after it, since blending can
  // change the loudest sample.
  makeLoop(b, 1.0f);
  normalize(b, r.peak);
  return b;
}

}  // namespace soundgen
