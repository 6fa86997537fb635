/*
 * Enabling a listener registers it with the world's server, when there is one.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioServer.h"
#include "engine/core/World.h"

namespace hush {

void AudioListener::onEnable() {
  if (AudioServer* server = AudioServer::of(world())) server->add(*this);
}

}  // namespace hush
