/*
 * Scales Speed by the frame's time, so 90 gives a quarter turn a second at any frame rate.
 */
#include "game/world/Rotate.h"

#include "engine/core/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

void Rotate::onFrame() { transform().rotate({0.0f, Speed * deltaTime(), 0.0f}, hush::Space::Local); }

HUSH_REGISTER_TYPES(registerRotate) { registry.component<Rotate>("Rotate").field("Speed", &Rotate::Speed); }
