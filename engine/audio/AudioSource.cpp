/*
 * Keeps the playback state of a source: the control methods set flags and a position in sample
 * frames, which advance() then moves by game time. Starting or resuming registers the source with
 * the server, because the server drops sources that have stopped.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioServer.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace hush {

std::uint64_t AudioSource::nextVoiceKey() {
  static std::uint64_t next = 1;
  return next++;
}

void AudioSource::setVolume(float v) {
  // Above 1 is applied as 1 (see the header); below 0 is silence.
  volume = std::clamp(v, 0.0f, 1.0f);
}

void AudioSource::makeKnown() {
  if (AudioServer* server = AudioServer::of(world())) server->add(*this);
}

void AudioSource::play() {
  if (!activeAndEnabled()) {
    log::warning("AudioSource: cannot play a source that is not active and enabled ('" + object().path() + "')");
    return;
  }
  // A missing or empty clip leaves the source stopped, though the jump below is still counted.
  playing_ = clip && clip->frames() > 0;
  paused_ = false;
  position_ = 0.0;
  positionClip_ = clip.get();
  ++jumps_;
  if (playing_) makeKnown();
}

void AudioSource::pause() {
  if (playing_) paused_ = true;
}

void AudioSource::resume() {
  if (!playing_ || !paused_) return;
  if (!activeAndEnabled()) return;
  paused_ = false;
  makeKnown();
}

void AudioSource::stop() {
  playing_ = false;
  paused_ = false;
  position_ = 0.0;
}

float AudioSource::playbackTime() const {
  if (!clip) return 0.0f;
  return static_cast<float>(position_ / clip->sampleRate());
}

void AudioSource::setPlaybackTime(float seconds) {
  if (!clip) {
    position_ = 0.0;
    return;
  }
  const double frames = static_cast<double>(clip->frames());
  // The last frame is the limit, so seeking past the end does not finish the clip: 5 s into 48000
  // frames at 48 kHz lands on 47999.
  position_ = std::clamp(static_cast<double>(seconds) * clip->sampleRate(), 0.0, std::max(0.0, frames - 1.0));
  positionClip_ = clip.get();
  ++jumps_;
}

void AudioSource::advance(double seconds) {
  if (!playing_ || paused_) return;
  // A clip swapped under a playing source stops it.
  if (!clip || clip.get() != positionClip_ || clip->frames() <= 0) {
    stop();
    return;
  }
  const double frames = static_cast<double>(clip->frames());
  // At 48 kHz and pitch 2, 0.01 s moves 960 frames. A loop wraps by remainder, so the overshoot
  // carries into the next pass.
  position_ += seconds * std::max(0.0f, pitch) * clip->sampleRate();
  // A hair of tolerance so that n frames of exactly length/n seconds end the clip.
  if (position_ >= frames - 1e-6) {
    if (loop)
      position_ = std::fmod(std::max(0.0, position_), frames);
    else
      stop();
  }
}

void AudioSource::onEnable() {
  if (playOnEnable && clip) play();
}

// Disabling clears the playing flag too, so a paused source cannot be resumed after it is enabled
// again.
void AudioSource::onDisable() { stop(); }

}  // namespace hush
