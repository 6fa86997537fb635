/*
 * Builds the house's short effects and its looping room tones as sample buffers. Small generators
 * such as creak, click and friction each make one layer; the effects lay these into a buffer at
 * chosen seconds, often add reverb, and end in finish, which fades the edges and sets the peak.
 * Gains inside an effect therefore only balance its layers. An effect that needs noise seeds its
 * own generator and hands it from layer to layer, so an added or moved draw changes the noise of
 * what follows in that effect but leaves the other effects alone.
 */
#include "tools/soundgen/HouseSounds.h"

#include <cmath>
#include <initializer_list>

#include "tools/soundgen/RoomTone.h"

namespace soundgen {

namespace {

constexpr float kPi = 3.14159265358979f;

float lerp(float a, float b, float t) { return a + (b - a) * t; }

// Wood rubbing on wood: the stick-slip of a hinge or a board, a train of
// little slips whose rate wanders, each ringing the body's resonances.
Buffer creak(Noise& rng, float seconds, float rateFrom, float rateTo, float body, float gain) {
  Buffer b = silence(seconds);
  // The resonances sit at uneven ratios, so they do not fuse into one musical note: a body of 520
  // rings at 520, 1196 and 2132 Hz.
  Biquad r1 = Biquad::bandpass(body, 9.0f), r2 = Biquad::bandpass(body * 2.3f, 12.0f),
         r3 = Biquad::bandpass(body * 4.1f, 14.0f);
  float phase = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float u = t / seconds;
    const float rate = lerp(rateFrom, rateTo, u) * (1.0f + 0.35f * std::sin(2 * kPi * 2.7f * t) + 0.1f * rng.white());
    // Counts slips: at a rate of 25 one falls due about every 40 ms. Taking away 1 below, instead
    // of starting again at 0, keeps the overshoot, so the average rate holds.
    phase += rate / kRate;
    float x = 0.03f * rng.white();
    if (phase >= 1) {
      phase -= 1;
      x += 0.6f + 0.4f * rng.uniform();
    }
    // The sine must not go negative here, as pow with a fractional exponent would then give NaN; u
    // has to stay between 0 and 1, so the buffer may not outlast seconds.
    const float env = std::pow(std::sin(kPi * u), 0.6f);
    b[i] = (r1.process(x) + 0.6f * r2.process(x) + 0.3f * r3.process(x)) * env;
  }
  // Here and in friction the gain is the peak of the whole layer. In click, thump and chime it is
  // only a factor, and the sum of their parts may peak elsewhere.
  normalize(b, gain);
  return b;
}

// A small hard hit: a few damped modes of metal, plastic or tile.
Buffer click(float hz, float decay, float gain) {
  // The length follows the decay: 0.012 gives 0.106 s. With 1900 Hz the modes lie at 1900, 3002
  // and 5187 Hz, and the higher ones are weaker and die sooner, as in a real struck object.
  Buffer b = silence(decay * 8 + 0.01f);
  mixInto(b, mode(hz, decay, decay * 8), 0.0f, gain);
  mixInto(b, mode(hz * 1.58f, decay * 0.6f, decay * 8), 0.0f, gain * 0.6f);
  mixInto(b, mode(hz * 2.73f, decay * 0.4f, decay * 8), 0.0f, gain * 0.35f);
  return b;
}

// Something heavy meeting wood: a low mode and a dull burst.
Buffer thump(Noise& rng, float hz, float decay, float gain) {
  Buffer b = silence(decay * 6 + 0.05f);
  Biquad lp = Biquad::lowpass(hz * 5);
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    // The burst must be gone before the mode is, or the hit turns into a hiss. For 85 Hz and a
    // decay of 0.08 it is noise below about 425 Hz with a time constant of 0.032 s.
    b[i] = lp.process(rng.white()) * std::exp(-t / (decay * 0.4f)) * 1.5f;
  }
  mixInto(b, mode(hz, decay, decay * 6), 0.0f, 1.0f);
  for (float& s : b) s *= gain;
  return b;
}

// Noise shaped by a band and a fluttering level: cloth, a sliding drawer.
Buffer friction(Noise& rng, float seconds, float lowHz, float highHz, float flutterHz, float gain) {
  Buffer b = silence(seconds);
  Biquad lp = Biquad::lowpass(highHz), hp = Biquad::highpass(lowHz);
  float level = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float target = 0.5f + 0.5f * std::sin(2 * kPi * flutterHz * t);
    // Closes 0.2% of the gap per sample, a lag of about 500 samples. Without it the random factor,
    // drawn anew for each sample, would be heard as more noise instead of an uneven rub.
    level += (target * (0.7f + 0.3f * rng.uniform()) - level) * 0.002f;
    const float env = std::pow(std::sin(kPi * t / seconds), 0.5f);
    b[i] = hp.process(lp.process(rng.white())) * level * env;
  }
  normalize(b, gain);
  return b;
}

// Bright bell-like partials of glass or a chime.
Buffer chime(std::initializer_list<float> hz, float decay, float gain) {
  Buffer b = silence(decay * 5);
  float k = 1;
  for (float f : hz) {
    // Later partials are quieter and shorter as k grows by 0.6. For three partials with decay 0.35
    // and gain 0.6, k is 1, 1.6 and 2.2, so the third gets about 0.16 and 0.27.
    mixInto(b, mode(f, decay / k, decay * 5), 0.0f, gain / k);
    k += 0.6f;
  }
  return b;
}

// Fades come before normalize, so the peak is measured on what the fades leave. Mind the order of
// the arguments: fadeOut stands before fadeIn, the reverse of fadeEdges.
Buffer finish(Buffer b, float peak, float fadeOut = 0.05f, float fadeIn = 0.001f) {
  fadeEdges(b, fadeIn, fadeOut);
  normalize(b, peak);
  return b;
}

Buffer doorOpen() {
  Noise rng(101);
  Buffer b = silence(1.6f);
  mixInto(b, click(1900, 0.012f, 0.8f), 0.0f);  // the latch
  // The hinge speeds up from 25 to 70 slips a second and stops at 1.42 s, which leaves 0.18 s of
  // the buffer for the reverb to ring out.
  mixInto(b, creak(rng, 1.3f, 25, 70, 520, 1.0f), 0.12f);
  reverb(b, 0.5f, 0.25f);
  return finish(b, 0.8f, 0.2f);
}

Buffer doorClose() {
  Noise rng(102);
  Buffer b = silence(1.0f);
  mixInto(b, creak(rng, 0.4f, 60, 30, 560, 0.6f), 0.0f);
  // Lands 0.02 s before the creak ends, so no gap opens between the swing and the blow; the latch
  // follows 0.01 s later.
  mixInto(b, thump(rng, 85, 0.08f, 1.0f), 0.38f);
  mixInto(b, click(2100, 0.01f, 0.6f), 0.39f);
  reverb(b, 0.6f, 0.3f);
  return finish(b, 0.85f, 0.2f);
}

Buffer doorLocked() {
  Noise rng(103);
  Buffer b = silence(0.7f);
  for (float at : {0.0f, 0.14f, 0.3f}) {  // the handle rattles against the bolt
    // A fresh pitch between 1500 and 1800 Hz for each hit keeps the three from sounding like one
    // sample repeated.
    mixInto(b, click(1500 + 300 * rng.uniform(), 0.015f, 0.7f), at);
    mixInto(b, thump(rng, 180, 0.03f, 0.5f), at + 0.005f);
  }
  reverb(b, 0.4f, 0.2f);
  return finish(b, 0.75f, 0.1f);
}

Buffer drawer(std::uint32_t seed, float seconds, float bumpAt) {
  Noise rng(seed);
  Buffer b = silence(seconds + 0.3f);
  mixInto(b, friction(rng, seconds, 150, 1400, 23, 1.0f), 0.0f);
  // The thump lasts 0.29 s, so it fits in the 0.3 s tail as long as bumpAt is no later than
  // seconds + 0.01. The opening drawer bumps at 0.42 of 0.45 s and ends at 0.71 of 0.75 s.
  mixInto(b, thump(rng, 140, 0.04f, 0.6f), bumpAt);
  reverb(b, 0.4f, 0.15f);
  return finish(b, 0.7f);
}

Buffer chestOpen() {
  Noise rng(105);
  Buffer b = silence(1.4f);
  mixInto(b, click(1200, 0.02f, 0.6f), 0.0f);  // the hasp
  mixInto(b, creak(rng, 1.0f, 18, 40, 300, 1.0f), 0.1f);
  mixInto(b, creak(rng, 0.5f, 90, 60, 1300, 0.3f), 0.4f);  // a dry hinge squeaks over it
  reverb(b, 0.5f, 0.2f);
  return finish(b, 0.8f, 0.2f);
}

Buffer pickup() {
  Noise rng(106);
  Buffer b = silence(0.6f);
  mixInto(b, friction(rng, 0.18f, 1500, 6000, 40, 0.6f), 0.0f);
  mixInto(b, chime({988, 1480}, 0.18f, 0.5f), 0.08f);
  return finish(b, 0.6f, 0.15f);
}

Buffer batteryInsert() {
  Noise rng(107);
  Buffer b = silence(0.7f);
  mixInto(b, friction(rng, 0.12f, 800, 4000, 30, 0.5f), 0.0f);
  mixInto(b, click(2600, 0.01f, 0.9f), 0.12f);
  mixInto(b, click(3100, 0.008f, 0.7f), 0.3f);  // the cap snaps shut
  Buffer whine = silence(0.3f);                 // the bulb's driver wakes
  float phase = 0;
  for (std::size_t i = 0; i < whine.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    // Phase is summed because the pitch moves, here from 3000 to 4500 Hz in 0.3 s. Multiplying the
    // current pitch by t instead would sweep twice as far, to 6000 Hz.
    phase += (3000 + 5000 * t) / kRate;
    whine[i] = std::sin(2 * kPi * phase) * std::sin(kPi * t / 0.3f) * 0.05f;
  }
  mixInto(b, whine, 0.33f);
  return finish(b, 0.65f);
}

// A click with a lower body under it: a tile or a dial's detent.
Buffer tick(float hz, float decay, float bodyHz, float bodyDecay, float peak) {
  Buffer b = click(hz, decay, 1.0f);
  mixInto(b, click(bodyHz, bodyDecay, 0.4f), 0.002f);
  return finish(b, peak, 0.01f);
}

Buffer gridSolved() {
  Noise rng(109);
  Buffer b = silence(2.2f);
  mixInto(b, thump(rng, 60, 0.2f, 1.0f), 0.0f);
  mixInto(b, friction(rng, 0.8f, 80, 700, 14, 0.7f), 0.05f);  // stone grinding aside
  // An A minor chord (A, C, E) that enters just before the grinding stops at 0.85 s.
  mixInto(b, chime({440, 523.3f, 659.3f}, 0.6f, 0.35f), 0.8f);
  reverb(b, 1.2f, 0.35f);
  return finish(b, 0.8f, 0.3f);
}

Buffer codelockOpen() {
  Noise rng(111);
  Buffer b = silence(1.0f);
  for (float at : {0.0f, 0.07f, 0.14f}) mixInto(b, click(3000, 0.006f, 0.6f), at);
  mixInto(b, click(700, 0.05f, 1.0f), 0.3f);  // the shackle springs
  mixInto(b, thump(rng, 120, 0.05f, 0.5f), 0.3f);
  reverb(b, 0.4f, 0.2f);
  return finish(b, 0.75f, 0.2f);
}

Buffer potionPickup() {
  Noise rng(112);
  Buffer b = silence(1.0f);
  mixInto(b, chime({2100, 3350, 5400}, 0.35f, 0.6f), 0.0f);
  Buffer slosh = friction(rng, 0.5f, 200, 1200, 6, 0.8f);
  Biquad wobble = Biquad::bandpass(500, 3.0f);
  // The filter carries state from sample to sample, so the loop has to run from front to back. The
  // factor 3 lifts what the narrow band has taken away.
  for (float& s : slosh) s = wobble.process(s) * 3.0f;
  mixInto(b, slosh, 0.05f);
  return finish(b, 0.6f, 0.3f);
}

// One bubble: a short sine whose pitch rises as it leaves the surface.
Buffer bubble(float hz, float seconds) {
  Buffer b = silence(seconds);
  float phase = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    phase += hz * (1.0f + 2.0f * t / seconds) / kRate;
    b[i] = std::sin(2 * kPi * phase) * std::exp(-t / (seconds * 0.3f));
  }
  return b;
}

Buffer labBrew() {
  Noise rng(113);
  Buffer b = silence(3.0f);
  mixInto(b, friction(rng, 3.0f, 60, 500, 0.7f, 0.4f), 0.0f);  // the simmer
  // The latest bubble starts before 2.8 s and lasts at most 0.08 s, so all of them end inside the
  // 3 s buffer.
  for (int i = 0; i < 60; ++i)
    mixInto(b, bubble(300 + 700 * rng.uniform(), 0.03f + 0.05f * rng.uniform()), 0.1f + 2.7f * rng.uniform(),
            0.2f + 0.3f * rng.uniform());
  reverb(b, 0.5f, 0.25f);
  return finish(b, 0.7f, 0.5f, 0.2f);
}

Buffer cassetteClick() {
  Noise rng(114);
  Buffer b = silence(0.9f);
  mixInto(b, click(1700, 0.012f, 1.0f), 0.0f);
  mixInto(b, click(900, 0.02f, 0.6f), 0.06f);
  Buffer motor = silence(0.7f);  // the capstan starts to turn
  Biquad band = Biquad::bandpass(180, 4.0f);
  for (std::size_t i = 0; i < motor.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    motor[i] = (band.process(rng.white()) * 2 + 0.05f * std::sin(2 * kPi * 90 * t)) * std::min(1.0f, t / 0.2f) * 0.5f;
  }
  mixInto(b, motor, 0.12f);
  return finish(b, 0.7f, 0.15f);
}

Buffer hide(std::uint32_t seed, bool entering) {
  Noise rng(seed);
  Buffer b = silence(1.0f);
  // Entering brushes the clothes first and creaks at 0.35 s; leaving creaks at once and brushes
  // from 0.25 s. The noise is drawn for the cloth first in both cases, whichever is heard first.
  mixInto(b, friction(rng, 0.6f, 700, 5000, 9, 0.8f), entering ? 0.0f : 0.25f);  // clothes brushing
  mixInto(b, creak(rng, 0.45f, entering ? 40.0f : 70.0f, entering ? 70.0f : 35.0f, 480, 0.6f), entering ? 0.35f : 0.0f);
  reverb(b, 0.3f, 0.15f);
  return finish(b, 0.6f, 0.2f);
}

Buffer uiClick() { return finish(click(1500, 0.006f, 1.0f), 0.45f, 0.01f); }

}  // namespace

std::vector<std::pair<std::string, Buffer>> houseEffects() {
  return {{"door_open", doorOpen()},
          {"door_close", doorClose()},
          {"door_locked", doorLocked()},
          {"drawer_open", drawer(104, 0.45f, 0.42f)},
          {"drawer_close", drawer(204, 0.3f, 0.28f)},
          {"chest_open", chestOpen()},
          {"pickup", pickup()},
          {"battery_insert", batteryInsert()},
          {"keygrid_tile", tick(1250, 0.02f, 620, 0.03f, 0.6f)},
          {"keygrid_solved", gridSolved()},
          {"codelock_turn", tick(3400, 0.006f, 900, 0.015f, 0.55f)},
          {"codelock_open", codelockOpen()},
          {"potion_pickup", potionPickup()},
          {"lab_brew", labBrew()},
          {"cassette_click", cassetteClick()},
          {"hide_enter", hide(115, true)},
          {"hide_exit", hide(116, false)},
          {"ui_click", uiClick()}};
}

// Fields not set here keep what RoomToneRecipe starts with, so a changed default there also
// changes these tones: house, for one, sets no hum of its own. The loops skip finish, since faded
// edges would leave a dip at each turn.
std::vector<std::pair<std::string, Buffer>> houseTones() {
  RoomToneRecipe house;  // old wiring in a wooden house, a little more air
  house.seed = 4001;
  house.seconds = 14.0f;
  house.airGain = 0.07f;
  RoomToneRecipe garage;  // bare concrete and a fluorescent tube's choke
  garage.seed = 4002;
  garage.seconds = 13.0f;
  garage.rumbleHz = 120;
  garage.airLowHz = 500, garage.airHighHz = 3000, garage.airGain = 0.09f;
  garage.humGain = 0.015f;
  garage.buzzHarmonics = 6, garage.buzzGain = 0.012f;
  RoomToneRecipe lab;  // machines: the mains hum and a fan
  lab.seed = 4003;
  lab.seconds = 12.0f;
  lab.rumbleGain = 1.8f;
  lab.humHz = 60, lab.humGain = 0.03f;
  lab.whirHz = 420, lab.whirGain = 0.25f;
  return {{"house", roomTone(house)}, {"garage", roomTone(garage)}, {"lab", roomTone(lab)}};
}

}  // namespace soundgen
