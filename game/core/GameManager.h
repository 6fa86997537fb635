#pragma once
// Owns one play-through of the level: the first start from the menu, the
// continue from the last checkpoint after a death (one life), the full reset
// to the initial state that ends on the menu, the stored lives counter and
// its display, the doors' locks, the player's hand and the music playlist.

#include <string>
#include <vector>

#include "engine/core/Sequence.h"
#include "engine/media/CutsceneDirector.h"
#include "engine/render/Camera.h"
#include "engine/ui/text/UiText.h"
#include "game/audio/SoundManager.h"
#include "game/core/PersistentSingleton.h"

class Agent;
class HidePlace;
class Interactable;
class PlayerMovementController;

class GameManager : public PersistentSingleton<GameManager> {
 public:
  // The stored lives counter.
  static constexpr const char* kHealthKey = "kel_health";

  hush::Ref<hush::SceneObject> enemySpawnPosition;
  hush::Ref<PlayerMovementController> player;
  hush::Ref<Agent> enemy;
  std::string playerTag = "Player";
  std::vector<AudioSystem::AudioClipRef> musicSource;
  hush::Ref<hush::SceneObject> blockGarage;
  hush::Ref<hush::ui::UiText> hearttext;
  hush::Ref<hush::SceneObject> Btns;
  hush::Ref<hush::SceneObject> hand;
  // The store's review page for the game, opened by OpenUrl.
  std::string reviewUrl = "market://details?id=com.hush.game";
  hush::Vec3 _playerInitialPosition{0, 0, 0};
  hush::Vec3 playerSavePosition{0, 0, 0};
  hush::Ref<hush::media::CutsceneDirector> director;
  hush::Ref<hush::Camera> MenuCamera;
  int health = 1;
  bool loading = false;
  std::vector<hush::Ref<Interactable>> _interactableObjects;
  std::vector<hush::Ref<HidePlace>> _hidePlaces;

  void StartGame();
  void LoadLastState();
  void LoadInitialGameState();
  void UpdateHealth(int value);
  void UpdateHealthPanel();
  void SavePlayerPosition();
  void ToggleDoors(bool locked);
  void ResetDoors();
  void ToggleHand(bool value);
  void OpenUrl();

  // Whether the caches and the initial snapshot were taken.
  bool initialized() const { return initialized_; }

 protected:
  void onCreate() override;
  void onFirstFrame() override;

 private:
  hush::Sequence initialMusic();
  hush::Sequence WaitEnemyActive();
  // Moves the player behind black, then runs completed. A fade still under
  // way would drop the request (and the completion with it), so the move
  // waits for the screen to be free: an accepted flow always completes.
  void movePlayer(const hush::Vec3& target, void (GameManager::*completed)());
  hush::Sequence moveWhenScreenFree(hush::Vec3 target, std::function<void()> completion);
  void placeEnemyAtSpawn();
  void restorePlayer();
  void closeUi(bool warnWhenMissing);
  void storeHealth();
  void startCompleted();
  void continueCompleted();
  void resetCompleted();

  bool initialized_ = false;
  // The way the player faced before the first frame. Play begins with it,
  // the view the start cut-scene's glide ends on: not wherever the last
  // play-through looked, nor where a mouse moved over the menu turned it.
  hush::Quat playerInitialRotation_{1, 0, 0, 0};
  float playerInitialPitch_ = 0.0f;
  void restorePlayerFacing();
  std::vector<hush::SequenceHandle> enemyReturns_;
};
