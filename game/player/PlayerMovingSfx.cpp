/*
 * Casts a short ray down from the bottom of the character's capsule and plays a random clip from
 * the first mapping whose layer mask holds the surface's layer. The capsule is fetched once, in
 * the first frame; PlayLayerSound does the rest on each call.
 */
#include "game/player/PlayerMovingSfx.h"

#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"

using namespace hush;

void PlayerMovingSfx::onFirstFrame() { characterController = getComponent<CharacterController>(); }

void PlayerMovingSfx::PlayLayerSound() {
  CharacterController* cc = characterController.get();
  const Vec3 centre = cc ? cc->center : Vec3(0);
  const float height = cc ? cc->height : 0.0f;
  // The capsule's offset is added as it stands, without rotation or scale.
  const Vec3 origin = transform().position() + centre - math::kUp * (height * 0.5f);
  // Cleared first, so a ray that meets no floor leaves it empty and the call ends silently instead
  // of reusing the previous surface.
  raycastHit = RaycastHit{};
  // The ray starts on the player's own capsule; that one is not the floor.
  for (const RaycastHit& h : Physics::raycastAll(world(), origin, -math::kUp, 0.1f, physics::kDefaultRayLayers)) {
    if (cc && h.collider == cc) continue;
    raycastHit = h;
    break;
  }
  if (!raycastHit) return;
  const int layer = raycastHit.object->layer();
  for (const LayerSoundMapping& entry : layerSoundMapping) {
    // Layer is a bit mask: a surface on layer 3 tests bit value 8, so a mask of 12 (layers 2 and
    // 3) matches.
    if (!(static_cast<unsigned>(entry.Layer) & (1u << layer))) continue;
    AudioSystem::SoundManager::Instance().PlayRandomSFX(entry.AudioClips, nullptr, 1.0f, true, 1.0f, false, 0.0f,
                                                       500.0f);
    return;
  }
}

HUSH_REGISTER_TYPES(registerPlayerMovingSfx) {
  hush::reflect::record<LayerSoundMapping>("LayerSoundMapping")
      .field("Layer", &LayerSoundMapping::Layer)
      .field("AudioClips", &LayerSoundMapping::AudioClips);
  registry.component<PlayerMovingSfx>("PlayerMovingSfx")
      .field("layerSoundMapping", &PlayerMovingSfx::layerSoundMapping)
      .op("PlayLayerSound", &PlayerMovingSfx::PlayLayerSound);
}
