/*
 * Enlists the scene's ambient and fog values while their component is enabled, and registers each
 * field by name. Disabling the first listed one lets the next take its place.
 */
#include "engine/render/RenderSettings.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/render/RenderLists.h"

namespace hush {

void RenderSettings::onEnable() { render::RenderLists::enlist(*this); }
void RenderSettings::onDisable() { render::RenderLists::delist(*this); }

HUSH_REGISTER_TYPES(registerRenderSettingsTypes) {
  registry.component<RenderSettings>("RenderSettings")
      .field("ambientColor", &RenderSettings::ambientColor)
      .field("ambientIntensity", &RenderSettings::ambientIntensity)
      .field("fog", &RenderSettings::fog)
      .field("fogColor", &RenderSettings::fogColor)
      .field("fogDensity", &RenderSettings::fogDensity);
}

}  // namespace hush
