#include "tools/soundgen/EnemySounds.h"

#include <cmath>

namespace soundgen {

namespace {

constexpr float kPi = 3.14159265358979f;

// One beat of a heart heard from inside: a low thud with a little body.
Buffer thud(float hz, float gain) {
  Buffer b = silence(0.25f);
  Biquad lp = Biquad::lowpass(160);
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float env = std::min(1.0f, t / 0.004f) * std::exp(-t / 0.05f);
    // The pitch sags as the wall of the heart relaxes.
    b[i] = lp.process(std::sin(2 * kPi * hz * t * (1.0f - 0.8f * t))) * env * gain;
  }
  return b;
}

// "Lub-dub" at about 80 beats a minute, made to loop without a seam.
Buffer heartbeat() {
  Buffer b = silence(0.75f);
  mixInto(b, thud(55, 1.0f), 0.0f);
  mixInto(b, thud(70, 0.7f), 0.16f);
  makeLoop(b, 0.02f);
  normalize(b, 0.9f);
  return b;
}

// A rising cluster of detuned tones over a breathy swell: the moment the
// enemy notices the player.
Buffer haunt() {
  Noise rng(9001);
  Buffer b = silence(2.2f);
  Biquad air = Biquad::bandpass(900, 0.8f);
  const float base[] = {220.0f, 233.1f, 311.1f, 329.6f};
  float phase[4] = {0, 0, 0, 0};
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float env = std::min(1.0f, t / 0.08f) * std::exp(-std::max(0.0f, t - 0.4f) / 0.7f);
    float x = 0;
    for (int k = 0; k < 4; ++k) {
      phase[k] += base[k] * (1.0f + 0.25f * t) / kRate;
      x += std::sin(2 * kPi * phase[k]) * (k % 2 ? 0.6f : 1.0f);
    }
    x += air.process(rng.white()) * 2.5f * std::min(1.0f, t / 0.5f);
    b[i] = x * env;
  }
  fadeEdges(b, 0.002f, 0.3f);
  normalize(b, 0.85f);
  return b;
}

// A throaty growl that ends in a blow.
Buffer attack() {
  Noise rng(31337);
  Buffer b = silence(1.0f);
  Biquad formant = Biquad::bandpass(420, 3.0f), lp = Biquad::lowpass(2500);
  float glottal = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float env = std::min(1.0f, t / 0.05f) * std::exp(-t / 0.45f);
    glottal += (85.0f + 20.0f * std::sin(2 * kPi * 7 * t)) / kRate;
    const float pulse = glottal - std::floor(glottal) < 0.15f ? 1.0f : -0.2f;
    b[i] = lp.process(formant.process(pulse + 0.4f * rng.white())) * env;
  }
  Buffer blow = silence(0.3f);
  Biquad blowLp = Biquad::lowpass(600);
  for (std::size_t i = 0; i < blow.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    blow[i] = blowLp.process(rng.white()) * std::exp(-t / 0.06f) * 3.0f;
  }
  mixInto(b, blow, 0.35f);
  fadeEdges(b, 0.002f, 0.1f);
  normalize(b, 0.9f);
  return b;
}

// A howl that falls in pitch and breaks up.
Buffer enemyDeath() {
  Noise rng(4040);
  Buffer b = silence(2.0f);
  Biquad f1 = Biquad::bandpass(700, 4.0f), f2 = Biquad::bandpass(1500, 5.0f);
  float phase = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float env = std::min(1.0f, t / 0.03f) * std::exp(-t / 0.8f);
    phase += (320.0f * std::exp(-t * 0.9f) + 60.0f) / kRate;
    const float saw = 2 * (phase - std::floor(phase)) - 1;
    const float x = saw + 0.3f * rng.white() * t;
    b[i] = (f1.process(x) + 0.6f * f2.process(x)) * env;
  }
  fadeEdges(b, 0.002f, 0.4f);
  normalize(b, 0.85f);
  return b;
}

// A sharp crack and its boom in a small room.
Buffer gunshot() {
  Noise rng(777);
  Buffer b = silence(0.8f);
  Biquad hp = Biquad::highpass(400), lp = Biquad::lowpass(300);
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float crack = hp.process(rng.white()) * std::exp(-t / 0.012f);
    const float boom = lp.process(rng.white()) * std::exp(-t / 0.12f) * 4.0f;
    b[i] = crack + boom;
  }
  const Buffer dry = b;
  mixInto(b, dry, 0.031f, 0.3f);
  mixInto(b, dry, 0.057f, 0.18f);
  fadeEdges(b, 0.0005f, 0.2f);
  normalize(b, 0.8f);  // lower, or the decoded crack reaches full scale and clips
  return b;
}

// Two metallic clicks: the cylinder out and back in.
Buffer reload() {
  Buffer b = silence(0.6f);
  for (float at : {0.0f, 0.32f}) {
    Buffer click = silence(0.12f);
    mixInto(click, mode(2900, 0.015f, 0.12f), 0.0f, 0.8f);
    mixInto(click, mode(4700, 0.008f, 0.12f), 0.0f, 0.5f);
    mixInto(click, mode(1300, 0.03f, 0.12f), 0.002f, 0.4f);
    mixInto(b, click, at);
  }
  fadeEdges(b, 0.0005f, 0.05f);
  normalize(b, 0.7f);
  return b;
}

}  // namespace

std::vector<std::pair<std::string, Buffer>> enemySounds() {
  return {{"heartbeat.ogg", heartbeat()},  {"haunt.ogg", haunt()},      {"enemy_attack.ogg", attack()},
          {"enemy_die.ogg", enemyDeath()}, {"gun_fire.ogg", gunshot()}, {"gun_reload.ogg", reload()}};
}

}  // namespace soundgen
