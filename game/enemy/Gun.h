#pragma once
// The gun held in view once the enemy can be shot: Space or the fire button
// fires a bullet from its muzzle with a recoil; after the last shot it is
// lowered into its reload pose and comes back with one shot.

#include "engine/audio/AudioClip.h"
#include "engine/core/Sequence.h"
#include "engine/level/ObjectTemplate.h"
#include "engine/render/ParticleEmitter.h"
#include "game/world/InventoryItem.h"

class Gun : public InventoryItem {
 public:
  Gun() { IsInteractionActive = true; }

  // Settings
  int currentAmmo = 1;
  float fireRate = 0.0f;
  float reloadTime = 1.0f;
  float rotationSpeed = 5.0f;
  float gunPositionSpeed = 5.0f;
  // Audios
  std::shared_ptr<hush::AudioClip> fireClip;
  std::shared_ptr<hush::AudioClip> reloadingClip;
  // Other
  hush::Ref<hush::SceneObject> GunReloadPosition;
  hush::Ref<hush::ParticleEmitter> particleSys;
  // Bullet
  hush::ObjectTemplate bulletTemplate;  // a template file: Bullet, a rigid body and a collider
  hush::Ref<hush::SceneObject> firePoint;

  hush::Quat OriginalRotation{1, 0, 0, 0};
  hush::Vec3 OriginalPosition{0, 0, 0};
  bool isReloading = false;
  float nextFireTime = 0.0f;

  void TryFire();
  void Fire();
  void Recoil();

 protected:
  void onFirstFrame() override;
  void onFrame() override;
  void onDisable() override;

 private:
  hush::Sequence Reload();
  void startReload();

  int reloadsUnderWay_ = 0;
};
