/*
 * Registers the advert panel's three fields by name with the type registry, giving 0.5 and 60 as
 * duration's bounds.
 */
#include "engine/media/AdvertPanel.h"

#include "engine/reflect/TypeRegistry.h"

namespace hush::media {

HUSH_REGISTER_TYPES(registerAdvertPanel) {
  registry.component<AdvertPanel>("AdvertPanel")
      .field("countdown", &AdvertPanel::countdown)
      .field("closeButton", &AdvertPanel::closeButton)
      .field("duration", &AdvertPanel::duration, 0.5f, 60.0f);
}

}  // namespace hush::media
