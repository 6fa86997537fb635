#pragma once
// Shows a VideoClip on a UI image: the image's own rectangle, or its whole
// canvas when fullScreen is set. Plays when its object becomes active (with
// playOnEnable), pictures follow game time, and the clip's sound plays on an
// AudioSource of the same object, through the mixer like any other source.

#include <memory>

#include "engine/audio/AudioMixerGroup.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/level/Image.h"
#include "engine/media/VideoClip.h"
#include "engine/ui/UiImage.h"

namespace hush::media {

class TheoraDecoder;

class VideoPlayer : public Component {
 public:
  VideoPlayer();
  VideoPlayer(const VideoPlayer& other);
  ~VideoPlayer() override;

  // Designer-set.
  std::shared_ptr<VideoClip> clip;
  Ref<ui::UiImage> target;
  bool fullScreen = true;
  bool playOnEnable = true;
  bool loop = false;
  float volume = 1.0f;
  Ref<AudioMixerGroup> output;  // the sound's mixer group

  void play();  // from the start
  void stop();  // the image keeps its last picture
  bool isPlaying() const { return playing_; }
  // Seconds into the clip.
  double time() const { return time_; }
  // The clip's length in seconds (0 without a clip).
  double length() const { return clip ? clip->length() : 0.0; }
  // The picture shown, for tests and screenshots; empty before the first.
  const std::shared_ptr<Image>& frame() const { return frame_; }
  int decodedFrames() const { return decodedFrames_; }

 protected:
  void onEnable() override;
  void onDisable() override;
  void onFrame() override;

 private:
  void showPicture();
  AudioSource* soundSource();

  std::unique_ptr<TheoraDecoder> decoder_;
  std::shared_ptr<Image> frame_;
  bool playing_ = false;
  double startTime_ = 0.0;  // game time of the play
  double time_ = 0.0;
  int decodedFrames_ = 0;
};

}  // namespace hush::media
