// The player and the enemy: the parts their code takes for granted, and the
// gun's bullet, which is only built when the first shot is fired.
#include <sstream>

#include "engine/anim/AnimationStateMachine.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "game/core/GameManager.h"
#include "game/core/LevelCheck.h"
#include "game/enemy/Agent.h"
#include "game/enemy/Bullet.h"
#include "game/enemy/Gun.h"
#include "game/enemy/GunObj.h"
#include "game/enemy/HidePlace.h"
#include "game/player/PlayerCameraController.h"
#include "game/player/PlayerInteraction.h"
#include "game/player/PlayerMovementController.h"

using namespace hush;

namespace levelcheck {
namespace {

// Depth first, starting with the object itself, and it stops at the first match. The tag must
// match exactly, case included.
bool taggedBelow(const SceneObject& o, const std::string& tag) {
  if (o.tag() == tag) return true;
  for (const SceneObject* c : o.children())
    if (taggedBelow(*c, tag)) return true;
  return false;
}

std::string number(float v) {
  // A stream writes 1.5 as "1.5", where std::to_string would write "1.500000" into the message.
  std::ostringstream s;
  s << v;
  return s.str();
}

// The first state of that name wins. The result points into m.states, so it must not outlive a
// change to that list; null means no such state.
const AnimationState* findState(const AnimationStateMachine& m, const char* name) {
  for (const auto& s : m.states)
    if (s.name == name) return &s;
  return nullptr;
}

void checkEnemy(World& world, app::LevelFaults& faults) {
  for (const Agent* a : world.findComponents<Agent>(true)) {
    const SceneObject& o = a->object();
    // nav stays in scope in the else branch, which runs only when it is not null. Equal distances
    // are a fault too: with both at 1.5 the agent halts at 1.5 m and does not come nearer than the
    // attack needs, while 1.4 against 1.5 passes.
    if (const NavAgent* nav = o.getComponent<NavAgent>(); !nav)
      faults.add(o, label(*a, ""), "no NavAgent on its object: the enemy cannot move");
    else if (nav->stoppingDistance >= a->stopDistance)
      faults.add(o, "NavAgent.stoppingDistance",
                 "the agent stops " + number(nav->stoppingDistance) + " m short, not nearer than the attack's " +
                     number(a->stopDistance) + " m (Agent.stopDistance): the enemy never strikes");
    if (o.tag() != "Enemy") faults.add(o, label(*a, ""), "its object is not tagged \"Enemy\": no bullet can kill it");
    if (!o.getComponent<RigidBody>())
      faults.add(o, label(*a, ""), "no RigidBody on its object: it does not fall when it dies");
    // The state machine may sit on a child such as the model. Faults about its states are put on
    // the object that holds it, where the data has to be edited, while a missing machine is put on
    // the agent's object.
    const auto* anim = o.getComponentInChildren<AnimationStateMachine>(true);
    if (!anim)
      faults.add(o, label(*a, ""), "no AnimationStateMachine on it or below: it never attacks");
    else
      for (const char* state : {"Attack", "death"})
        if (const AnimationState* s = findState(*anim, state); !s)
          faults.add(anim->object(), "AnimationStateMachine.states",
                     std::string("no state \"") + state + "\", which Agent plays");
        else if (s->clip.empty())
          faults.add(anim->object(), "AnimationStateMachine.states",
                     std::string("the state \"") + state + "\" plays no clip" +
                         (std::string(state) == "Attack" ? ": it never reaches its middle, so no attack lands" : ""));
  }
  for (const HidePlace* h : world.findComponents<HidePlace>(true)) {
    // The tag may be on the hiding place itself or at any depth below it.
    if (!taggedBelow(h->object(), "HideBox"))
      faults.add(h->object(), label(*h, ""),
                 "nothing tagged \"HideBox\" on it or below: the enemy sees a hidden player");
  }
  for (const PlayerCameraController* cam : world.findComponents<PlayerCameraController>(true)) {
    // The player must be exactly two levels up: player, one object between, camera. Either step
    // may be missing, so gp is null for a camera at the root or directly under a root, and that
    // counts as the same fault.
    const SceneObject* p = cam->object().parent();
    const SceneObject* gp = p ? p->parent() : nullptr;
    if (!gp || !gp->getComponent<PlayerMovementController>())
      faults.add(
          cam->object(), label(*cam, ""),
          "its object's grandparent is not the player (no PlayerMovementController there): looking turns nothing");
  }
  for (const GunObj* g : world.findComponents<GunObj>(true))
    if (const SceneObject* held = g->PlayerGun.get(); held && !held->getComponent<Gun>())
      faults.add(g->object(), label(*g, "PlayerGun"), "has no Gun: the player gets nothing to fire");
}

// After a restart the player is off and the menu camera on (the game manager
// leaves the way back to the level data around the start cut-scene), and
// hiding places, help points and the enemy's sight find the player by tag.
void checkPlayer(const World& world, app::LevelFaults& faults) {
  // The rules here speak of a whole game, so without a GameManager none of them applies: the two
  // searches are skipped and player below becomes null, which ends the function.
  const GameManager* gm = world.findComponent<GameManager>(true);
  if (gm && !world.findComponent<PlayerInteraction>(true))
    faults.add(gm->object(), "", "no PlayerInteraction in the level: nothing is ever looked at to be used");
  if (gm && !world.findComponent<PlayerCameraController>(true))
    faults.add(gm->object(), "", "no PlayerCameraController in the level: the view never turns");
  const PlayerMovementController* player = gm ? gm->player.get() : nullptr;
  if (!player) return;
  const SceneObject& p = player->object();
  // Two conditions in one: the tag must be the literal "Player", and the manager's playerTag must
  // be the same word. An object tagged "Player" still gets the fault if playerTag holds something
  // else.
  if (p.tag() != "Player" || p.tag() != gm->playerTag)
    faults.add(gm->object(), label(*gm, "player"),
               p.path() + " is not tagged \"Player\": hiding places, help points and the enemy's sight look for it so");
  if (!switchedByLevel(world, p, true))
    faults.add(p, "", "nothing in the level switches the player on again after a restart (the start cut-scene should)");
  // The reverse of the player's case: here a switch to off is looked for. An unset MenuCamera is
  // left to the required references.
  if (const Camera* menu = gm->MenuCamera.get(); menu && !switchedByLevel(world, menu->object(), false))
    faults.add(menu->object(), "",
               "nothing in the level switches the menu camera off when play begins (the start cut-scene should)");
}

// A copy of the bullet is built and thrown away: the template is only
// checked for faults of its file at load, not for what a shot needs.
void checkBullets(World& world, app::LevelFaults& faults) {
  for (const Gun* g : world.findComponents<Gun>(true)) {
    // An empty template could not be built below, so it has to be passed over first.
    if (!g->bulletTemplate) continue;  // a required reference
    const std::string at = label(*g, "bulletTemplate");
    std::string error;
    // The copy really enters the world, far below the origin at y = -1000, which is why this rule
    // needs a world it may change. On failure the result is null and error holds the reason.
    SceneObject* copy = g->bulletTemplate.instantiate(world, Vec3(0, -1000, 0), Quat(1, 0, 0, 0), nullptr, &error);
    if (!copy) {
      faults.add(g->object(), at, "cannot be built: " + error);
      continue;
    }
    // Bullet, RigidBody and Collider are looked for on the copy's top object, not on its children.
    // Faults are put on the gun's object, because the copy does not outlive this round of the
    // loop.
    const Bullet* b = copy->getComponent<Bullet>();
    if (!b)
      faults.add(g->object(), at, "its copy has no Bullet: a shot never kills");
    else if (b->force <= 0.0f)
      faults.add(g->object(), at, "its Bullet's force is not above 0: a shot is never launched");
    // Checked apart from the Bullet, so a template that lacks both is reported twice and both can
    // be mended in one go.
    if (!copy->getComponent<RigidBody>() || !copy->getComponent<Collider>())
      faults.add(g->object(), at, "its copy needs a RigidBody and a Collider to fly and to hit");
    // Each path that built a copy must come through here, or the bullet stays in the level and
    // later searches find it. An early continue added above would break that; copy and b are
    // dangling from here on.
    world.destroyImmediately(*copy);
  }
}

[[maybe_unused]] const bool kEnemy = app::LevelCheck::addRule("enemy", checkEnemy);
// checkPlayer takes a const World and the other two a mutable one; addRule accepts both, as a
// function that asks for less access can be called with more.
[[maybe_unused]] const bool kPlayer = app::LevelCheck::addRule("player", checkPlayer);
[[maybe_unused]] const bool kBullets = app::LevelCheck::addRule("bullets", checkBullets);

}  // namespace
}  // namespace levelcheck
