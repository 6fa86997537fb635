#pragma once
// Takes the intro video off the screen once its clip has had time to play
// through: after the clip's length (counted from the first frame) it
// switches its own object off and stops the player. Switching the object off
// earlier, as a skip button does, ends the wait with it.

#include "engine/core/Component.h"
#include "engine/media/VideoPlayer.h"

class VideoControl : public hush::Component {
 public:
  hush::Ref<hush::media::VideoPlayer> videoPlayer;

 protected:
  void onFirstFrame() override;

 private:
  hush::Sequence showSkip();
};
