/*
 * Runs a small firing cycle on top of an inventory item. TryFire is the guarded way in: it checks
 * the reload, the fire interval and the ammunition, then either calls Fire or starts a reload.
 * Reload is a timed sequence that only sets flags and counts; onFrame reads isReloading and moves
 * the gun between its rest pose and its reload pose.
 */
#include "game/enemy/Gun.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/Tweens.h"
#include "game/audio/SoundManager.h"

using namespace hush;

namespace {
void playPlain(const std::shared_ptr<AudioClip>& clip) {
  AudioSystem::SoundManager::Instance().PlaySFX(clip, nullptr, 1.0f, false, 1.0f, false, 0.0f, 20.0f, false);
}
}  // namespace

// The pose found here is the rest pose onFrame returns to, so the gun must start unlowered.
void Gun::onFirstFrame() {
  OriginalPosition = transform().localPosition();
  OriginalRotation = transform().localRotation();
}

void Gun::onFrame() {
  InventoryItem::onFrame();
  if (Input::keyWentDown(Key::Space)) TryFire();
  const bool lowered = isReloading && GunReloadPosition;
  const Vec3 targetPosition = lowered ? GunReloadPosition->transform().localPosition() : OriginalPosition;
  const Quat targetRotation = lowered ? GunReloadPosition->transform().localRotation() : OriginalRotation;
  // The clamp keeps a long frame from overshooting: 0.5 s at speed 5 gives 2.5, cut to 1, which
  // lands exactly on the target.
  const float move = std::clamp(deltaTime() * gunPositionSpeed, 0.0f, 1.0f);
  const float turn = std::clamp(deltaTime() * rotationSpeed, 0.0f, 1.0f);
  Transform& t = transform();
  t.setLocalPosition(glm::mix(t.localPosition(), targetPosition, move));
  t.setLocalRotation(math::nlerp(t.localRotation(), targetRotation, turn));
}

void Gun::TryFire() {
  if (isReloading) return;
  if (static_cast<float>(gameTime()) < nextFireTime) return;
  if (currentAmmo <= 0) {
    startReload();
    return;
  }
  Fire();
}

// Checks neither ammunition nor timing; those tests are in TryFire. A bullet that fails to spawn
// is logged, but the round is still spent.
void Gun::Fire() {
  Recoil();
  if (bulletTemplate && firePoint) {
    std::string error;
    if (!bulletTemplate.instantiate(world(), firePoint->transform().position(), transform().rotation(), nullptr, &error))
      log::error("Gun: " + error);
  }
  if (particleSys) particleSys->Play();
  playPlain(fireClip);
  --currentAmmo;
  nextFireTime = static_cast<float>(gameTime()) + fireRate;
  if (currentAmmo <= 0) startReload();
}

// Kicks the gun back and tilts it, with no tween for the return: onFrame's blend brings it to
// rest.
void Gun::Recoil() {
  Transform& t = transform();
  tween::localMoveTo(t, t.localPosition() + t.localRotation() * Vec3(0, 0, -0.01f), 0.01f).setEase(Ease::OutQuad);
  tween::rotateBy(t, math::kRight, -5.0f, 0.05f, Space::Local).setEase(Ease::OutQuad);
}

void Gun::startReload() {
  // Counted before the sequence starts, so onDisable also catches a reload still in its first 0.3
  // s, when isReloading is false.
  ++reloadsUnderWay_;
  startSequence(Reload());
}

// With reloadTime at 1, the round is back after 0.3 + 1 + 1 = 2.3 s.
Sequence Gun::Reload() {
  co_await seconds(0.3f);
  isReloading = true;
  co_await seconds(1.0f);
  playPlain(reloadingClip);
  co_await seconds(reloadTime);
  isReloading = false;
  currentAmmo = 1;
  --reloadsUnderWay_;
}

void Gun::onDisable() {
  InventoryItem::onDisable();
  // Switching the gun off (a restart) stops its reload half way; finish it
  // now, so the gun is never stuck reloading when it is taken again.
  if (reloadsUnderWay_ > 0) {
    reloadsUnderWay_ = 0;
    isReloading = false;
    currentAmmo = std::max(currentAmmo, 1);
  }
}

HUSH_REGISTER_TYPES(registerGun) {
  registry.component<Gun, InventoryItem>("Gun")
      .field("currentAmmo", &Gun::currentAmmo)
      .field("fireRate", &Gun::fireRate)
      .field("reloadTime", &Gun::reloadTime)
      .field("rotationSpeed", &Gun::rotationSpeed)
      .field("gunPositionSpeed", &Gun::gunPositionSpeed)
      .field("fireClip", &Gun::fireClip)
      .field("reloadingClip", &Gun::reloadingClip)
      .field("GunReloadPosition", &Gun::GunReloadPosition)
      .field("particleSys", &Gun::particleSys)
      .field("bulletTemplate", &Gun::bulletTemplate)
      .field("firePoint", &Gun::firePoint)
      .op("TryFire", &Gun::TryFire)
      .op("Fire", &Gun::Fire)
      .op("Recoil", &Gun::Recoil);
}
