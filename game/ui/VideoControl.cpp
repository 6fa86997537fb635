/*
 * Starts one timed wait whose length is read from the player once, on the first frame.
 */
#include "game/ui/VideoControl.h"

#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"

using namespace hush;

void VideoControl::onFirstFrame() { startSequence(showSkip()); }

Sequence VideoControl::showSkip() {
  if (!videoPlayer) {
    log::error("VideoControl: '" + object().path() + "' has no video player; the video is not taken off.");
    co_return;
  }
  co_await seconds(static_cast<float>(videoPlayer->length()));
  object().setActive(false);
  // Tested again because the player object may have been destroyed during the wait.
  if (videoPlayer) videoPlayer->stop();
}

HUSH_REGISTER_TYPES(registerVideoControl) {
  registry.component<VideoControl>("VideoControl").field("videoPlayer", &VideoControl::videoPlayer);
}
