#include "engine/render/RenderSettings.h"

#include "engine/reflect/TypeRegistry.h"

namespace hush {

HUSH_REGISTER_TYPES(registerRenderSettingsTypes) {
  registry.component<RenderSettings>("RenderSettings")
      .field("ambientColor", &RenderSettings::ambientColor)
      .field("ambientIntensity", &RenderSettings::ambientIntensity)
      .field("fog", &RenderSettings::fog)
      .field("fogColor", &RenderSettings::fogColor)
      .field("fogDensity", &RenderSettings::fogDensity);
}

}  // namespace hush
