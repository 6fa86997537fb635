/*
 * Fills the lists by searching the world once, and finds them again through its render system.
 * Enlisting and delisting do nothing while that system is absent, which is why a full collection
 * is needed afterwards.
 */
#include "engine/render/RenderLists.h"

#include "engine/core/World.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"

namespace hush::render {
namespace {

template <class T>
void refill(ComponentList<T>& list, const World& world) {
  list.clear();
  for (const T* c : world.findComponents<T>())
    if (c->activeAndEnabled()) list.add(*c);
}

}  // namespace

void RenderLists::collect(const World& world) {
  refill(renderers, world);
  refill(lights, world);
  refill(outlines, world);
  refill(emitters, world);
  refill(settings, world);
}

RenderLists* RenderLists::of(const World& world) {
  RenderSystem* rs = world.system<RenderSystem>();
  return rs ? &rs->lists() : nullptr;
}

}  // namespace hush::render
