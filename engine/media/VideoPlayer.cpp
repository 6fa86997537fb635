/*
 * Plays a video clip by decoding its pictures into one shared image that the target shows, in step
 * with game time. play sets up a new decoder, the clock and the sound; onFrame then advances the
 * time and showPicture decodes up to the picture due. The decoder only moves forward, so looping
 * goes through play again to get a new one. playing_ gates onFrame and stop.
 */
#include "engine/media/VideoPlayer.h"

#include "engine/core/Log.h"
#include "engine/media/TheoraDecoder.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/RectTransform.h"

namespace hush::media {

// Constructors and destructor are defined here, where TheoraDecoder is complete, because the
// header only declares it and unique_ptr must be able to delete it.
VideoPlayer::VideoPlayer() = default;
// A copy is a player of the same clip that has not started.
VideoPlayer::VideoPlayer(const VideoPlayer& other)
    : Component(other),
      clip(other.clip),
      target(other.target),
      fullScreen(other.fullScreen),
      playOnEnable(other.playOnEnable),
      loop(other.loop),
      volume(other.volume),
      output(other.output) {}
VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::play() {
  if (!clip) {
    log::warning("VideoPlayer: '" + object().path() + "' has no clip to play.");
    return;
  }
  if (!activeAndEnabled()) {
    log::warning("VideoPlayer: '" + object().path() + "' is not active; it cannot play.");
    return;
  }
  try {
    decoder_ = std::make_unique<TheoraDecoder>(clip->bytes());
  } catch (const std::exception& e) {
    log::error("VideoPlayer: " + clip->name() + ": " + e.what());
    return;
  }
  // The image is made once and kept for later plays, so a sprite that already points at it stays
  // valid.
  if (!frame_) frame_ = std::make_shared<Image>();
  playing_ = true;
  startTime_ = gameTime();
  time_ = 0.0;
  if (target) {
    if (fullScreen)
      if (auto* rect = target->getComponent<ui::RectTransform>()) rect->stretchToParent();
    target->sprite = frame_;
  }
  if (AudioSource* s = soundSource()) {
    s->clip = clip->sound();
    // The source never loops by itself: onFrame restarts picture and sound together through play.
    s->loop = false;
    s->setVolume(volume);
    s->output = output;
    s->play();
  }
  showPicture();
}

void VideoPlayer::stop() {
  if (!playing_) return;
  playing_ = false;
  decoder_.reset();
  // Comparing clips leaves the source alone when it has since been given another sound.
  if (AudioSource* s = getComponent<AudioSource>(); s && clip && s->clip == clip->sound()) s->stop();
}

AudioSource* VideoPlayer::soundSource() {
  if (!clip->sound()) return nullptr;
  AudioSource* s = getComponent<AudioSource>();
  return s ? s : &object().addComponent<AudioSource>();
}

void VideoPlayer::onEnable() {
  if (playOnEnable) play();
}

void VideoPlayer::onDisable() { stop(); }

void VideoPlayer::onFrame() {
  if (!playing_) return;
  time_ = gameTime() - startTime_;
  if (time_ >= clip->length()) {
    if (loop) {
      // Time past the end carries into the next round: at 10.02 s of a 10 s clip the start moves
      // back by 0.02 s, so repeated loops do not drift.
      const double overshoot = time_ - clip->length();
      play();
      startTime_ -= overshoot;
      time_ = overshoot;
    } else {
      time_ = clip->length();
      showPicture();
      stop();
      return;
    }
  }
  showPicture();
}

// At 30 fps and 0.5 s, 16 pictures are due, the last being picture 15. The small addition keeps a
// product just under a whole number from losing a picture, and the minimum stops at the clip's
// picture count.
void VideoPlayer::showPicture() {
  if (!decoder_) return;
  // Picture i is on screen from i / fps; decode up to the one due now, and
  // convert only that one.
  const auto due = std::min<std::int64_t>(static_cast<std::int64_t>(time_ * clip->framesPerSecond() + 1e-6) + 1,
                                          static_cast<std::int64_t>(clip->length() * clip->framesPerSecond() + 0.5));
  try {
    // Late pictures are still decoded, without conversion, because Theora pictures build on
    // earlier ones.
    while (decoder_->decoded() < due) {
      const bool last = decoder_->decoded() + 1 == due;
      if (!decoder_->next(last ? frame_.get() : nullptr)) break;
    }
  } catch (const std::exception& e) {
    log::error("VideoPlayer: " + clip->name() + ": " + e.what());
    playing_ = false;
    decoder_.reset();
    return;
  }
  decodedFrames_ = static_cast<int>(decoder_->decoded());
}

HUSH_REGISTER_TYPES(registerVideoPlayer) {
  registry.component<VideoPlayer>("VideoPlayer")
      .field("clip", &VideoPlayer::clip)
      .field("target", &VideoPlayer::target)
      .field("fullScreen", &VideoPlayer::fullScreen)
      .field("playOnEnable", &VideoPlayer::playOnEnable)
      .field("loop", &VideoPlayer::loop)
      .field("volume", &VideoPlayer::volume, 0.0f, 1.0f)
      .field("output", &VideoPlayer::output)
      .op("Play", &VideoPlayer::play)
      .op("Stop", &VideoPlayer::stop);
}

}  // namespace hush::media
