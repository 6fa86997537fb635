/*
 * Runs the enemy: each active frame it looks for the player, steers the navigation agent and feeds
 * the animator, while a sequence running beside those frames walks it about the level. Sight sets
 * chasingPlayer and Player, which the steering, the animation and the patrol then read. The
 * agent's speed doubles as the mode: normalSpeed means patrol, any other value without a chase
 * means a search of the last seen position. A landed attack switches the object off, Die leaves it
 * on but clears Active, and onEnable readies it again and starts the patrol.
 */
#include "game/enemy/Agent.h"

#include <algorithm>
#include <cmath>

#include "engine/core/DebugDraw.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/player/PlayerMovementController.h"
#include "game/ui/TaskSystem.h"
#include "game/ui/UIController.h"
#include "game/world/Door.h"

using namespace hush;

namespace {

constexpr float kSightRayShown = 0.2f;  // seconds a sight ray stays in the overlay
// The colour tells what the ray struck; a ray that strikes nothing gets no line.
const Color kSeenPlayer{0, 1, 0, 1};
const Color kHitHideBox{1, 1, 1, 1};
const Color kHitOther{1, 0, 0, 1};
const Color kViewEdge{0.2f, 0.4f, 1, 1};
const Color kPath{1, 0.8f, 0.2f, 1};

// Normalised, or zero when too short to have a direction.
Vec3 directionOrZero(const Vec3& v) {
  float len = glm::length(v);
  return len > 1e-5f ? v / len : Vec3(0, 0, 0);
}

// Degrees between two vectors; 0 when either has no length.
float angleBetween(const Vec3& a, const Vec3& b) {
  float denom = glm::length(a) * glm::length(b);
  if (denom < 1e-15f) return 0.0f;
  // Rounding can push the quotient just past 1, where acos gives NaN, hence the clamp. For (1,0,0)
  // and (1,1,0) it is 1 / 1.414 = 0.707, which comes out as 45 degrees.
  float c = std::clamp(glm::dot(a, b) / denom, -1.0f, 1.0f);
  return std::acos(c) * 57.29578f;
}

bool currentTaskIsHide() { return TaskSystem::Instance().currentKey() == "Hide"; }

// The haunt, attack and death sounds all go through here, so a changed setting affects the three
// alike.
void playPlain(const AudioSystem::AudioClipRef& clip) {
  AudioSystem::SoundManager::Instance().PlaySFX(clip, nullptr, 1.0f, false, 1.0f, false, 0.0f, 20.0f, false);
}

}  // namespace

void Agent::DetectPlayer() {
  if (!eyePosition) {
    log::warning("eyePosition is not assigned!");
    return;
  }
  const Vec3 eye = eyePosition->transform().position();
  const Vec3 forward = eyePosition->transform().forward();
  for (Collider* collider : Physics::overlapSphere(world(), transform().position(), detectionRange)) {
    if (collider->object().tag() != "Player") continue;
    const Vec3 toPlayer = collider->bounds().center() - eye;
    const Vec3 dir = directionOrZero(toPlayer);
    // viewAngle is the full width of the cone: at 90 the player may be up to 45 degrees off the
    // eye's forward.
    const bool inCone = angleBetween(forward, dir) < viewAngle * 0.5f;
    // Nearness replaces only the cone test. A player close behind the enemy must still be struck
    // by the ray below, so a wall between them hides him.
    if (!inCone && !(glm::length(toPlayer) < closeRange)) continue;

    RaycastHit hit;
    if (!Physics::raycast(world(), eye, dir, hit, detectionRange)) continue;
    const std::string& hitTag = hit.object->tag();
    if (hitTag == "Player") {
      showSightRay(hit.point, kSeenPlayer);
      Player = &collider->object();
      chasingPlayer = true;
      if (!isHaunting) startHaunting(collider->object());
      // startHaunting has already raised isHaunting, so the first sighting widens the view in the
      // same frame. The angle test keeps further sightings from starting the sequence again while
      // the view is wide.
      if (viewAngle != expandedViewAngle && isHaunting) startSequence(ExpandViewAngle());
      return;
    }
    if (hitTag == "HideBox") {
      showSightRay(hit.point, kHitHideBox);
      // Player is still set from an earlier frame, so leaving here keeps the chase going: hiding
      // in plain sight does not shake the enemy off. Without a chase the box simply blocks the
      // view.
      if (Player) return;
      continue;
    }
    showSightRay(hit.point, kHitOther);
  }
  // Nobody seen this frame: the beat that plays runs out and is not repeated.
  if (chasingPlayer && heartBeatAudioSource) heartBeatAudioSource->loop = false;
  // Cleared together, as they were set. The agent's speed is left alone, and that is what makes
  // HuntPlayer go on to search.
  chasingPlayer = false;
  Player = nullptr;
}

void Agent::startHaunting(SceneObject& playerObject) {
  playPlain(hauntSFX);
  if (auto* mover = playerObject.getComponent<PlayerMovementController>()) mover->TriggerFlicker();
  isHaunting = true;
  if (heartBeatAudioSource) {
    heartBeatAudioSource->loop = true;
    heartBeatAudioSource->setVolume(1.5f);
    heartBeatAudioSource->stop();
    heartBeatAudioSource->play();
  }
}

// With a duration of 5 s the view is wide for the first 5 s and normal for the next 5, and only
// then may a sighting play the haunt effects again. A sighting in the second half widens the view
// anew.
Sequence Agent::ExpandViewAngle() {
  viewAngle = expandedViewAngle;
  co_await seconds(expandedViewDuration);
  viewAngle = kBaseViewAngle;
  co_await seconds(expandedViewDuration);
  isHaunting = false;
}

// Needs eyePosition; DetectPlayer returns before any call when it is missing.
void Agent::showSightRay(const Vec3& to, const Color& color) const {
  if (auto* dd = DebugDraw::of(world())) dd->line(eyePosition->transform().position(), to, color, kSightRayShown);
}

// The developer overlay's picture of the enemy's senses: both ranges, the
// edges of the view cone and the path it follows.
void Agent::drawSenses() const {
  DebugDraw* dd = DebugDraw::of(world());
  if (!dd) return;
  const Vec3 at = transform().position();
  dd->wireSphere(at, detectionRange, detectionRangeColor);
  dd->wireSphere(at, closeRange, closeRangeColor);
  // The edges are drawn around the body's forward, while DetectPlayer measures from the eye's, so
  // the two differ when the eye is turned.
  const Vec3 forward = transform().forward();
  for (float side : {-0.5f, 0.5f})
    dd->line(at, at + math::angleAxis(side * viewAngle, math::kUp) * forward * detectionRange, kViewEdge);
  if (agent && agent->hasPath()) {
    std::vector<Vec3> path{at};
    for (const Vec3& corner : agent->pathCorners()) path.push_back(corner);
    dd->polyline(path, kPath);
  }
}

// The order matters: DetectPlayer settles whom HuntPlayer and UpdateAnimation act on, and
// UpdateAnimation comes last because a landed attack switches the object off. The overlay is drawn
// even while Active is false.
void Agent::onFrame() {
  drawSenses();
  if (!Active) return;
  DetectPlayer();
  HuntPlayer();
  UpdateAnimation();
}

void Agent::HuntPlayer() {
  if (!agent) return;
  if (!chasingPlayer) {
    // Normal speed means there is nothing to search for, and the destination belongs to
    // MoveRandomly. A search needs chaseSpeed to differ from normalSpeed.
    if (agent->speed == normalSpeed) return;
    agent->setStopped(false);
    agent->speed = chaseSpeed;
    agent->setDestination(lastSeenPosition);
    // The remaining distance says nothing about the new path until it has been computed.
    if (agent->pathPending()) return;
    if (agent->remainingDistance() <= agent->stoppingDistance) {
      chasingPlayer = false;
      agent->speed = normalSpeed;
    }
    return;
  }
  if (!Player) return;
  const Vec3 self = transform().position();
  const Vec3 target = Player->transform().position();
  if (glm::distance(self, target) <= stopDistance) {
    if (!agent->isStopped()) {
      agent->speed = 0.0f;
      agent->setStopped(true);
    }
    Vec3 flat = directionOrZero(target - self);
    // Dropping the height keeps the enemy upright as it turns. A player straight above or below
    // leaves no heading, so the rotation is then kept.
    flat.y = 0.0f;
    if (glm::length(flat) > 1e-6f) {
      const Quat facing = math::lookRotation(flat, math::kUp);
      // Turns by a share of the angle still left: a 0.02 s frame covers a tenth of it, so the turn
      // slows as it nears the player.
      transform().setRotation(math::slerp(transform().rotation(), facing, deltaTime() * 5.0f));
    }
    return;
  }
  agent->setStopped(false);
  agent->speed = chaseSpeed;
  agent->setDestination(target);
  lastSeenPosition = target;
}

void Agent::UpdateAnimation() {
  if (!animator) return;
  animator->setFloat("Speed", agent ? glm::length(agent->velocity()) : 0.0f);
  // Uses the same stopDistance as HuntPlayer, so the attack plays only where the enemy stands
  // still.
  if (!chasingPlayer || !Player ||
      glm::distance(transform().position(), Player->transform().position()) > stopDistance) {
    animator->setBool("Attack", false);
    return;
  }
  animator->setBool("Attack", true);
  if (AttackComplate) return;
  const auto state = animator->currentState();
  // The blow falls halfway through the animation. The test is >= because a frame seldom falls on
  // exactly 0.5, and AttackComplate keeps later frames from striking again.
  if (state.isName("Attack") && state.normalizedTime >= 0.5f) landAttack();
}

void Agent::landAttack() {
  playPlain(attackSFX);
  AttackComplate = true;
  // onEnable does not reset this count, so it adds up over the enemy's returns; the play report
  // gives it as the deaths.
  ++attacksLanded_;
  UIController::Instance().OpenLosePanel();
  if (auto* mover = Player ? Player->getComponent<PlayerMovementController>() : nullptr) mover->DieAnimation();
  if (heartBeatAudioSource) heartBeatAudioSource->stop();
  object().setActive(false);
}

// Each pass picks a point, walks there and waits for arrival. Every path through the loop must
// await something, or it would spin within one frame.
Sequence Agent::MoveRandomly() {
  while (Active) {
    if (chasingPlayer) {
      co_await nextFrame();
      continue;
    }
    const Vec3 u = world().random().insideUnitSphere();
    // The point is drawn around the world's origin, not around the enemy: a moveRadius of 10 and u
    // = (0.5, 0, 0) give (5, 0, 0), which is then moved onto the mesh.
    Vec3 target = u * moveRadius;
    if (IsInetialPoint || currentTaskIsHide()) {
      co_await seconds(2.0f);
      if (StartPoint) target = StartPoint->transform().position();
      IsInetialPoint = false;
    }
    auto point = NavigationSystem::nearestPoint(world(), target, moveRadius);
    if (!point || !agent) {
      co_await nextFrame();
      continue;
    }
    agent->setDestination(*point);
    co_await until(
        [this] { return !agent || (!agent->pathPending() && agent->remainingDistance() <= agent->stoppingDistance); });
    // The task is read again because it may have changed during the walk.
    if (currentTaskIsHide()) {
      co_await seconds(3.0f);
      TaskSystem::Instance().CompleteTask("Hide");
      UIController::Instance().TaggleExitButton(true);
    }
    co_await nextFrame();
  }
}

void Agent::Die() {
  dead_ = true;
  if (animator) animator->play("death");
  // Must precede OpenWinPanel, which would otherwise be closed along with the rest.
  UIController::Instance().CloseAllPanels();
  if (heartBeatAudioSource) heartBeatAudioSource->stop();
  playPlain(DieSFX);
  if (auto* body = object().getComponent<RigidBody>()) body->SetUseGravity(true);
  UIController::Instance().OpenWinPanel();
  Active = false;
  if (agent) agent->speed = 0.0f;
}

void Agent::ActiveUse(bool value) { Active = value; }

void Agent::ResetPos() {
  if (agent) agent->setStopped(false);
  if (!DiePoint) return;
  transform().setPosition(DiePoint->transform().localPosition());
  transform().setRotation(DiePoint->transform().rotation());
}

// Sends a patrol leg to StartPoint. onEnable leaves the flag alone, so a later return does not ask
// for it again.
void Agent::onFirstFrame() { IsInetialPoint = true; }

void Agent::onEnable() {
  AttackComplate = false;
  dead_ = false;
  agent = object().getComponent<NavAgent>();
  // The figure below is switched on just after this object's own components,
  // so it is looked for whether or not it is active yet.
  animator = object().getComponentInChildren<AnimationStateMachine>(true);
  if (agent) {
    agent->speed = normalSpeed;
    // The attack that switched it off left the agent stopped; a patrol that
    // starts stopped never reaches its first point.
    agent->setStopped(false);
  }
  // Must be true before MoveRandomly first tests it, or the patrol would end at once.
  Active = true;
  isHaunting = false;
  viewAngle = kBaseViewAngle;
  startSequence(MoveRandomly());
}

void Agent::onTriggerBegin(const Contact& contact) {
  if (contact.otherTag != "Door" || !contact.otherObject) return;
  // The trigger volume is the door's own object or one of its parts.
  if (auto* door = contact.otherObject->getComponentInParent<Door>(true)) door->RotateDoor();
}

// The order of the tests decides: after a landed attack the object is off, so the answer is
// "inactive", whereas ActiveUse(false) alone reads as "dead".
std::string Agent::stateName() const {
  if (!object().activeInScene()) return "inactive";
  if (dead_ || !Active) return "dead";
  if (chasingPlayer && Player) {
    return glm::distance(transform().position(), Player->transform().position()) <= stopDistance ? "attacking"
                                                                                                 : "chasing";
  }
  if (agent && agent->speed != normalSpeed) return "searching";
  return "patrolling";
}

// The strings are the names reflection knows the members by, so they must stay as they are even if
// a C++ member is renamed.
HUSH_REGISTER_TYPES(registerAgent) {
  registry.component<Agent>("Agent")
      .field("detectionRange", &Agent::detectionRange)
      .field("closeRange", &Agent::closeRange)
      .field("delayTime", &Agent::delayTime)
      .field("stopDistance", &Agent::stopDistance)
      .field("normalSpeed", &Agent::normalSpeed)
      .field("chaseSpeed", &Agent::chaseSpeed)
      .field("viewAngle", &Agent::viewAngle)
      .field("expandedViewAngle", &Agent::expandedViewAngle)
      .field("expandedViewDuration", &Agent::expandedViewDuration)
      .field("eyePosition", &Agent::eyePosition)
      .field("detectionRangeColor", &Agent::detectionRangeColor)
      .field("closeRangeColor", &Agent::closeRangeColor)
      .field("heartBeatAudioSource", &Agent::heartBeatAudioSource)
      .field("hauntSFX", &Agent::hauntSFX)
      .field("attackSFX", &Agent::attackSFX)
      .field("DieSFX", &Agent::DieSFX)
      .field("walking", &Agent::walking)
      .field("StartPoint", &Agent::StartPoint)
      .field("DiePoint", &Agent::DiePoint)
      .stateDigest("state", [](const Agent& a, reflect::DigestWriter& w) { w.text(a.stateName()); })
      .state("chasingPlayer", &Agent::chasingPlayer)
      .state("isHaunting", &Agent::isHaunting)
      .state("AttackComplate", &Agent::AttackComplate)
      .state("IsInetialPoint", &Agent::IsInetialPoint)
      .op("Die", &Agent::Die)
      .op("ActiveUse", &Agent::ActiveUse)
      .op("ResetPos", &Agent::ResetPos);
}
