#pragma once
// The enemy: looks for the player within a cone and a range from its eye,
// chases it over the navigation mesh, searches where it was last seen,
// patrols random points otherwise, and kills the player when the attack
// animation has played half way. Shot, it dies and the game is won.

#include <string>

#include "engine/anim/AnimationStateMachine.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Sequence.h"
#include "engine/nav/NavAgent.h"
#include "game/audio/SoundManager.h"

class Agent : public hush::Component {
 public:
  // Enemy / Radius
  float detectionRange = 5.0f;
  float closeRange = 3.0f;
  float delayTime = 2.0f;
  float stopDistance = 1.5f;
  // Speed
  float normalSpeed = 3.5f;
  float chaseSpeed = 6.0f;
  // View
  float viewAngle = 60.0f;
  float expandedViewAngle = 120.0f;
  float expandedViewDuration = 3.0f;
  hush::Ref<hush::SceneObject> eyePosition;
  // Gizmo colours
  hush::Color detectionRangeColor{0, 1, 0, 1};
  hush::Color closeRangeColor{1, 0, 0, 1};
  // Sounds
  hush::Ref<hush::AudioSource> heartBeatAudioSource;
  AudioSystem::AudioClipRef hauntSFX;
  AudioSystem::AudioClipRef attackSFX;
  AudioSystem::AudioClipRef DieSFX;
  hush::Ref<hush::AudioSource> walking;

  float moveRadius = 50.0f;
  bool chasingPlayer = false;
  hush::Ref<hush::NavAgent> agent;
  hush::Vec3 lastSeenPosition{0, 0, 0};
  hush::Ref<hush::SceneObject> Player;
  hush::Ref<hush::SceneObject> StartPoint;
  hush::Ref<hush::AnimationStateMachine> animator;
  bool Active = true;
  bool isHaunting = false;
  bool AttackComplate = false;
  bool IsInetialPoint = true;
  hush::Ref<hush::SceneObject> DiePoint;

  // The view cone's width every enabling starts from, and the one the
  // expanded view falls back to.
  static constexpr float kBaseViewAngle = 120.0f;

  void DetectPlayer();
  void Die();
  void ActiveUse(bool ActiveUse);
  void ResetPos();

  // What the enemy is doing now, as the run report and the overlay name it.
  std::string stateName() const;
  // Attacks that landed since the level loaded.
  int attacksLanded() const { return attacksLanded_; }

 protected:
  void onEnable() override;
  void onFirstFrame() override;
  void onFrame() override;
  void onTriggerBegin(const hush::Contact& contact) override;

 private:
  void HuntPlayer();
  void UpdateAnimation();
  void landAttack();
  hush::Sequence MoveRandomly();
  hush::Sequence ExpandViewAngle();
  void startHaunting(hush::SceneObject& playerObject);
  void showSightRay(const hush::Vec3& to, const hush::Color& color) const;
  void drawSenses() const;

  bool dead_ = false;
  int attacksLanded_ = 0;
};
