/*
 * Runs a play-through as flows in two halves: a public call checks its preconditions and asks for
 * the player to be moved, and a matching completed method changes the world once that move reports
 * back. The first frame records the starting state that a restart later returns to, so it has to
 * run before play alters anything. The loading flag is raised by the continue and the restart
 * before their move and lowered in their completed halves, which keeps these two from overlapping.
 * Lives are kept in memory and written to the settings whenever this code changes them.
 */
#include "game/core/GameManager.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Settings.h"
#include "engine/media/OpenLink.h"
#include "engine/tween/Tweens.h"
#include "game/enemy/Agent.h"
#include "game/enemy/HidePlace.h"
#include "game/player/PlayerCameraController.h"
#include "game/player/PlayerMovementController.h"
#include "game/puzzles/LockSystem.h"
#include "game/ui/BlackScreen.h"
#include "game/ui/DialogSystem.h"
#include "game/ui/TaskSystem.h"
#include "game/ui/UIController.h"
#include "game/world/Door.h"
#include "game/world/Interactable.h"
#include "game/world/InventorySystem.h"

using namespace hush;

namespace {

// Active by its own flags and its parents'. While a level is being switched
// on, objects after this one have not been reached yet but are as good as
// active: the game manager looks at them as the level will be.
bool activeByFlags(const SceneObject& o) {
  for (const SceneObject* p = &o; p; p = p->parent())
    if (!p->activeSelf()) return false;
  return true;
}

// An active player with the wanted tag wins at once. Otherwise the first active one found is the
// fallback, so a wrongly tagged player is still used, and null comes back only when no player is
// active by its flags.
PlayerMovementController* findPlayer(World& world, const std::string& tag) {
  PlayerMovementController* any = nullptr;
  for (PlayerMovementController* p : world.findComponents<PlayerMovementController>(true)) {
    if (!activeByFlags(p->object())) continue;
    if (p->object().tag() == tag) return p;
    if (!any) any = p;
  }
  return any;
}

}  // namespace

void GameManager::onCreate() {
  PersistentSingleton<GameManager>::onCreate();
  // The searches only fill references the designer left empty; an assigned player or enemy is kept
  // as it is.
  if (!player) {
    player = findPlayer(world(), playerTag);
    if (!player)
      log::error("GameManager: Could not find Player object! Searched for tag '" + playerTag +
                 "' and component 'PlayerMovementController'.");
  }
  if (!enemy) {
    enemy = world().findComponent<Agent>(true);
    if (!enemy) log::error("GameManager: Could not find any object with the 'Agent' component.");
  }
  // Only a warning, because placeEnemyAtSpawn copes with the missing spawn point by leaving the
  // enemy where it stands.
  if (!enemySpawnPosition)
    log::warning("GameManager: Enemy Spawn Position is not assigned. Enemy position cannot be reset on load.");
}

void GameManager::onFirstFrame() {
  // The stored counter replaces whatever health was set in the designer, and it does so before the
  // reference check, so the display is right even when the manager then disables itself.
  health = Settings::getInt(kHealthKey);
  UpdateHealthPanel();
  if (!player || !enemy) {
    log::error("GameManager: Player or Enemy references missing! Cannot initialize.");
    setEnabled(false);
    return;
  }
  // Position, rotation and pitch are taken together here; StartGame and the full reset both return
  // the player to them.
  _playerInitialPosition = player->transform().position();
  playerInitialRotation_ = player->transform().rotation();
  if (auto* look = player->object().getComponentInChildren<PlayerCameraController>(true))
    playerInitialPitch_ = look->pitch;
  _interactableObjects.clear();
  for (Interactable* i : world().findComponents<Interactable>(true)) _interactableObjects.emplace_back(i);
  _hidePlaces.clear();
  for (HidePlace* h : world().findComponents<HidePlace>(true)) _hidePlaces.emplace_back(h);
  log::info("GameManager: Cached " + std::to_string(_interactableObjects.size()) + " Interactables and " +
            std::to_string(_hidePlaces.size()) + " HidePlaces.");
  // Pairs with LoadInitialSavedState in resetCompleted, which brings back what is saved here.
  for (auto& i : _interactableObjects)
    if (i) i->SaveInitialState();
  log::info("GameManager: Initial state saved for interactables.");
  // Set only after the caches and snapshots exist. The early return above leaves it false, and
  // LoadInitialGameState then refuses to run.
  initialized_ = true;
  startSequence(initialMusic());
}

// Plays the list once, then starts a fresh sequence of itself, so the playlist repeats without
// end. Each round opens with a pause of 0.1 seconds, which also keeps an empty list from
// restarting itself without any delay.
Sequence GameManager::initialMusic() {
  co_await seconds(0.1f);
  for (const auto& clip : musicSource) {
    if (auto* sound = AudioSystem::SoundManager::instance.get()) {
      sound->PlayMusic(clip, 2.0f, false);
    } else {
      log::warning("GameManager: SoundManager.instance is null; the playlist is silent.");
    }
    // PlayMusic is called without looping and does not wait, so this wait is what spaces the
    // tracks. A null clip counts as zero seconds and the list moves on.
    co_await seconds(clip ? clip->length() : 0.0f);
  }
  startSequence(initialMusic());
}

// The player must be checked before calling this, as the free-screen branch uses it directly.
void GameManager::movePlayer(const Vec3& target, void (GameManager::*completed)()) {
  // The callback may run much later, so it holds a Ref and tests it instead of relying on a bare
  // this.
  Ref<GameManager> self(this);
  std::function<void()> done = [self, completed] {
    if (self) (self.get()->*completed)();
  };
  if (!BlackScreen::Instance().isFading)
    player->ChangePlayerPosition(target, std::move(done));
  else
    startSequence(moveWhenScreenFree(target, std::move(done)));
}

// Both parameters are taken by value because the sequence goes on after movePlayer has returned.
Sequence GameManager::moveWhenScreenFree(Vec3 target, std::function<void()> completion) {
  co_await until([] { return !BlackScreen::Instance().isFading; });
  // Tested again, since the player may have gone during the wait.
  if (player) player->ChangePlayerPosition(target, std::move(completion));
}

void GameManager::StartGame() {
  if (!player) return;
  movePlayer(_playerInitialPosition, &GameManager::startCompleted);
}

void GameManager::startCompleted() {
  if (blockGarage) blockGarage->setActive(false);
  placeEnemyAtSpawn();
  if (enemy) enemy->object().setActive(false);
  restorePlayer();
  restorePlayerFacing();
  closeUi(true);
  log::info("GameManager: game started.");
  if (Btns) Btns->setActive(true);
}

// A continue needs at least one life, but the life is taken only in continueCompleted. With health
// 1 the call is accepted and the counter drops to 0; the next call stops at the health check.
void GameManager::LoadLastState() {
  if (loading) return;
  if (health < 1) {
    log::info("health is zero play from start!");
    return;
  }
  if (!player) return;
  // Raised before the move, so a second request during the fade returns at once and cannot cost
  // another life.
  loading = true;
  player->ResetCameraPosition();
  movePlayer(playerSavePosition, &GameManager::continueCompleted);
}

void GameManager::continueCompleted() {
  health -= 1;
  UpdateHealthPanel();
  storeHealth();
  if (enemy) {
    placeEnemyAtSpawn();
    // During the task with the key Hide the enemy is switched on at once; otherwise a timer does
    // it. The handle is kept so that a restart can stop the timer, and several continues may leave
    // several handles here.
    if (TaskSystem::Instance().currentKey() == "Hide")
      enemy->object().setActive(true);
    else
      enemyReturns_.push_back(startSequence(WaitEnemyActive()));
  }
  restorePlayer();
  closeUi(false);
  for (auto& h : _hidePlaces)
    if (h) h->SetIsPlayerHide(false);
  if (player) player->ResetRun();
  loading = false;
}

Sequence GameManager::WaitEnemyActive() {
  const int delay = world().random().range(60, 100);
  co_await seconds(static_cast<float>(delay));
  if (enemy) enemy->object().setActive(true);
}

// The hand, the director and the camera are put back before the reference check, so they are
// restored even when the rest is refused.
void GameManager::LoadInitialGameState() {
  if (loading) return;
  if (hand) hand->setActive(true);
  // Rewound, not only stopped: the final scene's camera and props go back.
  if (director) director->rewind();
  if (player) player->ResetCameraPosition();
  if (!player || !enemy || !initialized_) {
    log::error("GameManager: Cannot load initial state - critical references missing.");
    return;
  }
  if (auto* dialogs = DialogSystem::instance.get()) {
    dialogs->Reset();
  } else {
    log::warning("GameManager: DialogSystem.instance is null.");
  }
  log::info("GameManager: Loading initial game state...");
  for (auto& h : _hidePlaces)
    if (h) h->SetIsPlayerHide(false);
  // The enemy returns after a continue on a timer; a restart must not let an
  // old timer switch it on behind the menu.
  for (auto& r : enemyReturns_) r.stop();
  enemyReturns_.clear();
  // Set after the last early return; raised any sooner, a refused reset would leave the flag up
  // and block later continues and restarts.
  loading = true;
  movePlayer(_playerInitialPosition, &GameManager::resetCompleted);
}

void GameManager::resetCompleted() {
  if (blockGarage) blockGarage->setActive(false);
  log::info("GameManager: Player reached initial position. Finalizing reset...");
  for (auto& i : _interactableObjects)
    if (i) i->LoadInitialSavedState();
  // The code lock is a panel, not a thing in the room, so it is no
  // interactable; a restart must still leave it unsolved.
  for (LockSystem* lock : world().findComponents<LockSystem>(true)) lock->LoadInitialSavedState();
  if (auto* tasks = TaskSystem::instance.get())
    tasks->ResetTasks();
  else
    log::warning("GameManager: TaskSystem.instance is null.");
  if (auto* inventory = InventorySystem::instance.get())
    inventory->ResetInventory();
  else
    log::warning("GameManager: InventorySystem.instance is null.");
  placeEnemyAtSpawn();
  if (enemy) {
    enemy->object().setActive(false);
    // A continue keeps what the enemy knew; a fresh start does not: its first
    // patrol walks to its start point again, and it has seen nobody.
    enemy->IsInetialPoint = true;
    enemy->chasingPlayer = false;
  }
  restorePlayer();
  restorePlayerFacing();
  closeUi(true);
  ResetDoors();
  // The player object is switched off only after its scale, facing and run have been reset, and
  // the menu camera takes over after that.
  if (player) player->ResetRun();
  loading = false;
  log::info("GameManager: Initial game state loading sequence complete.");
  if (Btns) Btns->setActive(false);
  if (player) player->object().setActive(false);
  if (MenuCamera) MenuCamera->object().setActive(true);
  if (auto* ui = UIController::instance.get()) ui->OpenMenuPanel();
}

// Moves the enemy only; its rotation and active state are left to the caller.
void GameManager::placeEnemyAtSpawn() {
  if (!enemy) {
    log::error("GameManager: Enemy reference is null.");
    return;
  }
  if (!enemySpawnPosition) {
    log::warning("GameManager: Enemy Spawn Position not set.");
    return;
  }
  enemy->transform().setPosition(enemySpawnPosition->transform().position());
}

void GameManager::restorePlayer() {
  if (!player) return;
  Transform& body = player->transform();
  // Running tweens on the body are ended first, so that none competes with the one bringing the
  // vertical scale back to 1.
  tween::kill(body);
  tween::scaleYTo(body, 1.0f, 0.1f).setEase(Ease::OutQuad);
  player->setEnabled(true);
}

// Used by a start and a full reset. A continue does not call it, so there the player is not turned
// back to the initial view.
void GameManager::restorePlayerFacing() {
  if (!player) return;
  player->transform().setRotation(playerInitialRotation_);
  if (auto* look = player->object().getComponentInChildren<PlayerCameraController>(true)) {
    // A tween still turning the view would overwrite the angles set below. The pitch field and the
    // transform get the same value so that they agree.
    tween::kill(look->transform());
    look->pitch = playerInitialPitch_;
    look->transform().setLocalEulerAngles({playerInitialPitch_, 0, 0});
  }
}

void GameManager::closeUi(bool warnWhenMissing) {
  if (auto* ui = UIController::instance.get()) {
    ui->CloseAllPanels();
    ui->ResetInteractionPanel();
  } else if (warnWhenMissing) {
    log::warning("GameManager: UIController.instance is null.");
  }
}

// The value is a change, not a new total: 2 added to a health of 1 stores and shows 3, and a
// negative value takes lives away.
void GameManager::UpdateHealth(int value) {
  health += value;
  storeHealth();
  UpdateHealthPanel();
}

void GameManager::UpdateHealthPanel() {
  if (hearttext) hearttext->setText(std::to_string(health));
}

void GameManager::storeHealth() {
  // A failed write is only logged; play goes on with the count in memory.
  if (!Settings::setInt(kHealthKey, health)) log::error("GameManager: the lives counter could not be stored.");
}

void GameManager::SavePlayerPosition() {
  if (player) playerSavePosition = player->transform().position();
}

void GameManager::ToggleDoors(bool locked) {
  for (Door* d : world().findComponents<Door>(true)) d->SetLocked(locked);
}

void GameManager::ResetDoors() {
  for (Door* d : world().findComponents<Door>(true)) {
    d->ResetDoor();
    // Locking comes last, so every door ends locked whatever state ResetDoor leaves it in.
    d->SetLocked(true);
  }
}

void GameManager::ToggleHand(bool value) {
  if (hand) hand->setActive(value);
}

void GameManager::OpenUrl() { media::openLink(world(), reviewUrl); }

HUSH_REGISTER_TYPES(registerGameManager) {
  // The registered names are plain strings, separate from the members: renaming a member in C++
  // does not change the name it is registered under.
  auto b = registry.component<GameManager>("GameManager");
  registerSingletonFields(b);
  b.field("enemySpawnPosition", &GameManager::enemySpawnPosition)
      .field("player", &GameManager::player)
      .field("enemy", &GameManager::enemy)
      .field("playerTag", &GameManager::playerTag)
      .field("musicSource", &GameManager::musicSource)
      .field("blockGarage", &GameManager::blockGarage)
      .field("hearttext", &GameManager::hearttext)
      .field("Btns", &GameManager::Btns)
      .field("hand", &GameManager::hand)
      .field("reviewUrl", &GameManager::reviewUrl)
      .field("director", &GameManager::director)
      .field("MenuCamera", &GameManager::MenuCamera)
      .field("health", &GameManager::health)
      .state("loading", &GameManager::loading)
      .state("playerSavePosition", &GameManager::playerSavePosition)
      .op("StartGame", &GameManager::StartGame)
      .op("LoadLastState", &GameManager::LoadLastState)
      .op("LoadInitialGameState", &GameManager::LoadInitialGameState)
      .op("UpdateHealth", &GameManager::UpdateHealth)
      .op("UpdateHealthPanel", &GameManager::UpdateHealthPanel)
      .op("SavePlayerPosition", &GameManager::SavePlayerPosition)
      .op("ToggleDoors", &GameManager::ToggleDoors)
      .op("ResetDoors", &GameManager::ResetDoors)
      .op("ToggleHand", &GameManager::ToggleHand)
      .op("OpenUrl", &GameManager::OpenUrl);
}
