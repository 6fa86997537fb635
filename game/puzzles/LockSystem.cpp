/*
 * Keeps the wheels' numbers and their pictures in step: lockItems holds the number each wheel
 * stands on, and the images show the sprite of that number. The first frame builds one item per
 * wheel and wires its button to Tap, which advances the number, swaps the face and has
 * updateUserTypePass rebuild the typed code and compare it. LoadInitialSavedState turns everything
 * back, using the code remembered in the first frame.
 */
#include "game/puzzles/LockSystem.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "game/audio/SoundManager.h"

using namespace hush;

void LockSystem::onFirstFrame() {
  initialTypedPassword_ = typedPassword;
  // Set before the check for the wheels' parent, so a lock without wheels still restores its typed
  // code on a reset.
  started_ = true;
  lockParent = object().child(1);
  if (!lockParent) {
    log::error("LockSystem on " + object().name() + ": the wheels' parent (child 1) is missing.");
    return;
  }
  for (std::size_t i = 0; i < lockParent->childCount(); ++i) {
    const int index = static_cast<int>(i);
    SceneObject* wheel = lockParent->child(i);
    if (ui::UiImage* image = wheel->getComponent<ui::UiImage>(); image && !sprites.empty()) image->sprite = sprites[0];
    // Added for every child, even one without an image or button, so an item's position, its Index
    // and the child's index stay equal.
    lockItems.emplace_back(index, 0);
    Ref<LockSystem> self(this);
    if (auto* button = wheel->getComponent<ui::Button>())
      button->addHandler([self, index] {
        if (self) self->Tap(index);
      });
  }
}

ui::UiImage* LockSystem::wheelImage(int i) const {
  SceneObject* wheel = lockParent ? lockParent->child(static_cast<std::size_t>(i)) : nullptr;
  return wheel ? wheel->getComponent<ui::UiImage>() : nullptr;
}

void LockSystem::Tap(int i) {
  if (i < 0 || i >= static_cast<int>(lockItems.size())) return;
  AudioSystem::SoundManager::Instance().PlaySFX(tapSFX, nullptr, 1.0f, false, 1.0f, false, 0.0f, 20.0f, false);
  // A lock without faces cannot turn (and must not divide by zero).
  if (sprites.empty()) return;
  LockItem& item = lockItems[static_cast<std::size_t>(i)];
  // Wraps after the last face: with ten sprites, 9 becomes (9 + 1) % 10 = 0.
  item.Number = (item.Number + 1) % static_cast<int>(sprites.size());
  ui::UiImage* image = wheelImage(i);
  if (image) image->sprite = sprites[static_cast<std::size_t>(item.Number)];
  updateUserTypePass();
  // A wheel without an image has still turned and counted in the code; only the shrink and regrow
  // is skipped.
  if (!image) return;
  Ref<ui::UiImage> img(image);
  tween::scaleTo(image->transform(), 0.8f, 0.1f).onComplete([img] {
    if (img) tween::scaleTo(img->transform(), 1.0f, 0.1f);
  });
}

void LockSystem::updateUserTypePass() {
  typedPassword.clear();
  // Joins the numbers in wheel order: wheels on 1, 2, 3 and 4 read "1234".
  for (const LockItem& item : lockItems) typedPassword += std::to_string(item.Number);
  if (typedPassword == password && !correctPassword) {
    log::info("Correct password by user!");
    onCorrectPassword.invoke();
    correctPassword = true;
  }
}

void LockSystem::LoadInitialSavedState() {
  // A lock whose panel was never opened is still as the level made it (and
  // has taken no snapshot to go back to).
  if (!started_) return;
  correctPassword = false;
  // This is the remembered text, not one rebuilt from the wheels; the next tap that turns a wheel
  // replaces it with their numbers.
  typedPassword = initialTypedPassword_;
  for (LockItem& item : lockItems) {
    item.Number = 0;
    if (ui::UiImage* image = wheelImage(item.Index)) {
      tween::kill(image->transform());
      image->transform().setLocalScale({1, 1, 1});
      if (!sprites.empty()) image->sprite = sprites[0];
    }
  }
}

HUSH_REGISTER_TYPES(registerLockSystem) {
  hush::reflect::record<LockItem>("LockItem").field("Index", &LockItem::Index).field("Number", &LockItem::Number);
  registry.component<LockSystem>("LockSystem")
      .field("password", &LockSystem::password)
      .field("typedPassword", &LockSystem::typedPassword)
      .field("sprites", &LockSystem::sprites)
      .field("onCorrectPassword", &LockSystem::onCorrectPassword)
      .field("tapSFX", &LockSystem::tapSFX)
      .op("LoadInitialSavedState", &LockSystem::LoadInitialSavedState);
}
