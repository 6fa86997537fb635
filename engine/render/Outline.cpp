#include "engine/render/Outline.h"

#include "engine/reflect/TypeRegistry.h"

namespace hush {

HUSH_REGISTER_TYPES(registerOutlineTypes) {
  registry.component<Outline>("Outline").field("width", &Outline::width).field("color", &Outline::color);
}

}  // namespace hush
