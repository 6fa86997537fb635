/*
 * Puts a light on the render lists while it is enabled and takes it off when disabled, and
 * registers its fields by name for reflection, with limits on the cone's angle and softness.
 */
#include "engine/render/Light.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/render/RenderLists.h"

namespace hush {

void Light::onEnable() { render::RenderLists::enlist(*this); }
void Light::onDisable() { render::RenderLists::delist(*this); }

HUSH_REGISTER_TYPES(registerLightTypes) {
  registry.component<Light>("Light")
      .field("lightType", &Light::type)
      .field("color", &Light::color)
      .field("intensity", &Light::intensity)
      .field("range", &Light::range)
      .field("spotAngle", &Light::spotAngle, 1.0f, 179.0f)
      .field("spotSoftness", &Light::spotSoftness, 0.0f, 1.0f)
      .field("shadows", &Light::shadows);
}

}  // namespace hush
