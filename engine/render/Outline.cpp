/*
 * Puts the component in the render lists while it is enabled, and registers its two fields by name
 * for reflection.
 */
#include "engine/render/Outline.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/render/RenderLists.h"

namespace hush {

void Outline::onEnable() { render::RenderLists::enlist(*this); }
void Outline::onDisable() { render::RenderLists::delist(*this); }

HUSH_REGISTER_TYPES(registerOutlineTypes) {
  registry.component<Outline>("Outline").field("width", &Outline::width).field("color", &Outline::color);
}

}  // namespace hush
