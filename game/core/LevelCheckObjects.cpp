// The shape of things the code takes for granted: interactables the view ray
// can find and the outline can draw, doors hung shut, the screens' panels and
// buttons by name, the enemy's parts, puzzles that can be solved, and the
// services a game level must hold.
#include <cmath>
#include <set>
#include <sstream>

#include "engine/anim/AnimationStateMachine.h"
#include "engine/audio/AudioSource.h"
#include "engine/media/CutsceneDirector.h"
#include "engine/media/VideoPlayer.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/text/UiText.h"
#include "game/audio/SoundManager.h"
#include "game/core/GameManager.h"
#include "game/core/LevelCheck.h"
#include "game/enemy/Agent.h"
#include "game/enemy/Gun.h"
#include "game/enemy/GunObj.h"
#include "game/enemy/HidePlace.h"
#include "game/player/PlayerCameraController.h"
#include "game/player/PlayerMovementController.h"
#include "game/puzzles/KidKeySystem.h"
#include "game/puzzles/LockSystem.h"
#include "game/ui/BlackScreen.h"
#include "game/ui/DialogSystem.h"
#include "game/ui/RewardedAds.h"
#include "game/ui/TaskSystem.h"
#include "game/ui/UIController.h"
#include "game/ui/VideoControl.h"
#include "game/world/Caset.h"
#include "game/world/Door.h"
#include "game/world/Interactable.h"
#include "game/world/InventorySystem.h"
#include "game/world/ObjectCollisionHandler.h"

using namespace hush;

namespace levelcheck {
namespace {

// --- interactables -------------------------------------------------------------

bool hasMesh(const SceneObject& o) {
  for (const MeshRenderer* r : o.getComponentsInChildren<MeshRenderer>(true))
    if (r->enabled()) return true;
  return false;
}

// Why the interaction ray (from the camera, skipping the ignore-ray layer)
// can never find the object; empty when it can.
std::string unreachableByRay(const World& world, const Interactable& i) {
  const SceneObject& o = i.object();
  const PhysicsSettings& physics = world.physicsSettings();
  bool anyCollider = false;
  for (const Collider* c : o.getComponents<Collider>()) {
    anyCollider = true;
    if (c->isTrigger && !physics.queriesHitTriggers) continue;
    if (o.layer() == physics.ignoreRayLayer)
      return "its object is on the layer the view ray skips: it is never targeted";
    return {};
  }
  return anyCollider ? "its only colliders are triggers, which the view ray does not hit: it is never targeted"
                     : "no collider on its own object, where the view ray looks for it: it is never targeted";
}

void checkInteractables(World& world, app::LevelFaults& faults) {
  const std::set<const Component*> given = handedOver(world);
  for (const Interactable* i : world.findComponents<Interactable>(true)) {
    // The held gun is handed over, never looked at; so is a pick-up the level gives.
    if (dynamic_cast<const Gun*>(i) || given.count(i)) continue;
    if (!hasMesh(i->object()))
      faults.add(i->object(), label(*i, ""), "no mesh on its object or below: its outline draws nothing");
    if (std::string why = unreachableByRay(world, *i); !why.empty()) faults.add(i->object(), label(*i, ""), why);
  }
}

// --- doors -----------------------------------------------------------------------

void checkDoors(World& world, app::LevelFaults& faults) {
  const Quat shut = math::euler(Vec3(0, -90, 0));
  for (const Door* d : world.findComponents<Door>(true)) {
    const SceneObject* pivot = d->doorPivot.get();
    if (!pivot) continue;  // a required reference
    const float angle =
        glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(pivot->transform().localRotation(), shut)))));
    if (angle > 1.0f)
      faults.add(
          d->object(), label(*d, "doorPivot"),
          "starts " + std::to_string(static_cast<int>(std::lround(angle))) +
              " degrees from the shut rotation (0, -90, 0), but the door starts shut: its first swing opens it there");
  }
  for (SceneObject* o : world.findAllWithTag("Door"))
    if (!o->getComponentInParent<Door>(true))
      faults.add(*o, "", "tagged \"Door\" but no Door on it or above: the enemy walks into it and nothing opens");
}

// --- the screens ------------------------------------------------------------------

struct PanelChild {
  const char* panel;
  const char* child;
  bool image;  // needs a UiImage beside its Button
};
const PanelChild kPanels[] = {{"Menu", "Start btn", true},
                              {"Lose Panel", "ResetGame", true},
                              {"Lose Panel", "StartFromSave", true},
                              {"Win Panel", "Return", false}};

SceneObject* directChild(const SceneObject& o, const std::string& name) {
  for (SceneObject* c : o.children())
    if (c->name() == name) return c;
  return nullptr;
}

bool anyCall(const World& world, const char* type, const char* op, const SceneObject* on = nullptr) {
  for (const CallSite& s : eventCalls(world)) {
    if (!calls(*s.call, type, op)) continue;
    const Object* t = s.call->target.get();
    if (!on || t == on || (dynamic_cast<const Component*>(t) && &static_cast<const Component*>(t)->object() == on))
      return true;
  }
  return false;
}

bool callsOn(const reflect::EventList& list, const char* type, const char* op) {
  for (const auto& c : list.calls)
    if (calls(c, type, op)) return true;
  return false;
}

// Something switches the object on (or off): an event call or a cut-scene key.
bool switchedByLevel(const World& world, const SceneObject& o, bool on) {
  for (const CallSite& s : eventCalls(world))
    if (calls(*s.call, "SceneObject", "SetActive") && s.call->target.get() == &o &&
        std::get_if<bool>(&s.call->argument) && std::get<bool>(s.call->argument) == on)
      return true;
  for (const auto* director : world.findComponents<media::CutsceneDirector>(true))
    for (const auto& track : director->timeline.tracks)
      if (track.kind == media::TrackKind::Active && track.target.get() == &o)
        for (const auto& key : track.keys)
          if (key.active == on) return true;
  return false;
}

void checkScreens(World& world, app::LevelFaults& faults) {
  for (const UIController* ui : world.findComponents<UIController>(true)) {
    const SceneObject& root = ui->object();
    for (const PanelChild& p : kPanels) {
      SceneObject* panel = directChild(root, p.panel);
      if (!panel) {
        faults.add(root, label(*ui, ""), std::string("no child named \"") + p.panel + "\", which it shows and hides");
        continue;
      }
      SceneObject* child = directChild(*panel, p.child);
      const auto* button = child ? child->getComponent<ui::Button>() : nullptr;
      if (!button || (p.image && !child->getComponent<ui::UiImage>()))
        faults.add(*panel, "",
                   std::string("no child \"") + p.child + "\" with a Button" + (p.image ? " and a UiImage" : "") +
                       ", which UIController uses");
      else if (std::string(p.child) == "ResetGame" && !callsOn(button->onClick, "GameManager", "LoadInitialGameState"))
        faults.add(*child, "Button.onClick", "does not call GameManager.LoadInitialGameState: restart does nothing");
      else if (std::string(p.child) == "StartFromSave" && !callsOn(button->onClick, "GameManager", "LoadLastState"))
        faults.add(*child, "Button.onClick", "does not call GameManager.LoadLastState: continue does nothing");
    }
    if (const SceneObject* o = ui->interactionPanel.get(); o && !o->getComponent<ui::Button>())
      faults.add(root, label(*ui, "interactionPanel"), "has no Button to press");
    if (const SceneObject* o = ui->exitBtn.get(); o && !o->getComponent<ui::Button>())
      faults.add(root, label(*ui, "exitBtn"), "has no Button to press");
    if (const SceneObject* o = ui->interactionItemTitle.get(); o && !o->getComponentInChildren<ui::UiText>(true))
      faults.add(root, label(*ui, "interactionItemTitle"), "has no UiText on it or below for the title");
    if (!isGameLevel(world)) continue;
    if (!anyCall(world, "UIController", "GameStart"))
      faults.add(root, label(*ui, "GameStart"),
                 "nothing in the level calls it (the start cut-scene should): play never begins");
    if (SceneObject* win = directChild(root, "Win Panel"); win && !switchedByLevel(world, *win, true))
      faults.add(*win, "", "nothing in the level switches it on (the final cut-scene should): the win is never shown");
  }
}

// --- the services --------------------------------------------------------------------

template <class Service>
void needService(const World& world, const GameManager& gm, const char* name, app::LevelFaults& faults) {
  if (!world.findComponent<Service>(true))
    faults.add(gm.object(), "", std::string("no ") + name + " in the level: the code makes an empty one when it asks");
}

void checkServices(World& world, app::LevelFaults& faults) {
  const GameManager* gm = world.findComponent<GameManager>(true);
  if (!gm) return;
  needService<UIController>(world, *gm, "UIController", faults);
  needService<BlackScreen>(world, *gm, "BlackScreen", faults);
  needService<DialogSystem>(world, *gm, "DialogSystem", faults);
  needService<TaskSystem>(world, *gm, "TaskSystem", faults);
  needService<InventorySystem>(world, *gm, "InventorySystem", faults);
  needService<AudioSystem::SoundManager>(world, *gm, "SoundManager", faults);
  needService<RewardedAds>(world, *gm, "RewardedAds", faults);
}

// --- the player and the enemy ---------------------------------------------------------

bool taggedBelow(const SceneObject& o, const std::string& tag) {
  if (o.tag() == tag) return true;
  for (const SceneObject* c : o.children())
    if (taggedBelow(*c, tag)) return true;
  return false;
}

bool hasState(const AnimationStateMachine& m, const char* name) {
  for (const auto& s : m.states)
    if (s.name == name) return true;
  return false;
}

void checkEnemy(World& world, app::LevelFaults& faults) {
  for (const Agent* a : world.findComponents<Agent>(true)) {
    const SceneObject& o = a->object();
    if (!o.getComponent<NavAgent>()) faults.add(o, label(*a, ""), "no NavAgent on its object: the enemy cannot move");
    if (o.tag() != "Enemy") faults.add(o, label(*a, ""), "its object is not tagged \"Enemy\": no bullet can kill it");
    if (!o.getComponent<RigidBody>())
      faults.add(o, label(*a, ""), "no RigidBody on its object: it does not fall when it dies");
    const auto* anim = o.getComponentInChildren<AnimationStateMachine>(true);
    if (!anim)
      faults.add(o, label(*a, ""), "no AnimationStateMachine on it or below: it never attacks");
    else
      for (const char* state : {"Attack", "death"})
        if (!hasState(*anim, state))
          faults.add(anim->object(), "AnimationStateMachine.states",
                     std::string("no state \"") + state + "\", which Agent plays");
  }
  for (const HidePlace* h : world.findComponents<HidePlace>(true)) {
    if (!taggedBelow(h->object(), "HideBox"))
      faults.add(h->object(), label(*h, ""),
                 "nothing tagged \"HideBox\" on it or below: the enemy sees a hidden player");
  }
  for (const PlayerCameraController* cam : world.findComponents<PlayerCameraController>(true)) {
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
  const GameManager* gm = world.findComponent<GameManager>(true);
  const PlayerMovementController* player = gm ? gm->player.get() : nullptr;
  if (!player) return;
  const SceneObject& p = player->object();
  if (p.tag() != "Player" || p.tag() != gm->playerTag)
    faults.add(gm->object(), label(*gm, "player"),
               p.path() + " is not tagged \"Player\": hiding places, help points and the enemy's sight look for it so");
  if (!switchedByLevel(world, p, true))
    faults.add(p, "", "nothing in the level switches the player on again after a restart (the start cut-scene should)");
  if (const Camera* menu = gm->MenuCamera.get(); menu && !switchedByLevel(world, menu->object(), false))
    faults.add(menu->object(), "",
               "nothing in the level switches the menu camera off when play begins (the start cut-scene should)");
}

// A sound or video the code plays through a source of the level's.
void checkClips(const World& world, app::LevelFaults& faults) {
  for (const Caset* c : world.findComponents<Caset>(true))
    if (const AudioSource* s = c->professorSound.get(); s && !s->clip)
      faults.add(c->object(), label(*c, "professorSound"), "has no clip: the message is silent and ends at once");
  for (const VideoControl* v : world.findComponents<VideoControl>(true))
    if (const media::VideoPlayer* p = v->videoPlayer.get(); p && !p->clip)
      faults.add(v->object(), label(*v, "videoPlayer"), "has no clip: the intro ends at its first frame");
  for (const ObjectCollisionHandler* h : world.findComponents<ObjectCollisionHandler>(true)) {
    bool trigger = false;
    for (const Collider* c : h->object().getComponents<Collider>()) trigger = trigger || c->isTrigger;
    if (!trigger)
      faults.add(h->object(), label(*h, ""), "no trigger collider on its object: nothing ever walks into it");
  }
}

// --- puzzles -----------------------------------------------------------------------------

void checkLock(const LockSystem& lock, app::LevelFaults& faults) {
  const SceneObject* wheels = lock.object().child(1);
  if (!wheels) {
    faults.add(lock.object(), label(lock, ""), "no second child to hold the wheels");
    return;
  }
  for (const SceneObject* w : wheels->children())
    if (!w->getComponent<ui::UiImage>() || !w->getComponent<ui::Button>())
      faults.add(*w, "", "a wheel of the code lock needs a UiImage and a Button");
  const std::size_t faces = lock.sprites.size();
  if (faces == 0 || faces > 10) return;  // no faces is a required reference; past 10 a wheel writes two digits
  bool reachable = lock.password.size() == wheels->childCount();
  for (char ch : lock.password) reachable = reachable && ch >= '0' && static_cast<std::size_t>(ch - '0') < faces;
  if (!reachable)
    faults.add(lock.object(), label(lock, "password"),
               "\"" + lock.password + "\" cannot be shown by " + std::to_string(wheels->childCount()) + " wheels of " +
                   std::to_string(faces) + " faces: the lock never opens");
}

void checkGrid(const KidKeySystem& grid, app::LevelFaults& faults) {
  if (!grid.object().child(0))
    faults.add(grid.object(), label(grid, ""), "no first child to show when the battery powers it");
  const SceneObject* content = grid.content.get();
  if (!content) return;  // a required reference
  for (const SceneObject* cell : content->children()) {
    const SceneObject* tile = cell->child(0);
    if (!tile || !tile->getComponent<ui::UiImage>() || !tile->getComponent<ui::Button>())
      faults.add(*cell, "", "a cell of the key grid needs a first child with a UiImage and a Button");
  }
  std::set<long> targets;
  std::stringstream pieces(grid.targetIndices);
  for (std::string piece; std::getline(pieces, piece, '-');) {
    char* end = nullptr;
    const long v = std::strtol(piece.c_str(), &end, 10);
    if (!piece.empty() && *end == '\0') targets.insert(v);
  }
  const auto cells = static_cast<long>(content->childCount());
  bool solvable = targets.size() <= 4;
  for (long t : targets) solvable = solvable && t >= 0 && t < cells;
  if (!solvable)
    faults.add(grid.object(), label(grid, "targetIndices"),
               "\"" + grid.targetIndices + "\" is not four or fewer cells of the " + std::to_string(cells) +
                   ": the grid is never solved");
}

void checkPuzzles(World& world, app::LevelFaults& faults) {
  for (const LockSystem* l : world.findComponents<LockSystem>(true)) checkLock(*l, faults);
  for (const KidKeySystem* k : world.findComponents<KidKeySystem>(true)) checkGrid(*k, faults);
}

[[maybe_unused]] const bool kInteractables = app::LevelCheck::addRule("interactables", checkInteractables);
[[maybe_unused]] const bool kDoors = app::LevelCheck::addRule("doors", checkDoors);
[[maybe_unused]] const bool kScreens = app::LevelCheck::addRule("screens", checkScreens);
[[maybe_unused]] const bool kServices = app::LevelCheck::addRule("services", checkServices);
[[maybe_unused]] const bool kEnemy = app::LevelCheck::addRule("enemy and player", checkEnemy);
[[maybe_unused]] const bool kPlayer = app::LevelCheck::addRule("player", checkPlayer);
[[maybe_unused]] const bool kClips = app::LevelCheck::addRule("clips and triggers", checkClips);
[[maybe_unused]] const bool kPuzzles = app::LevelCheck::addRule("puzzles", checkPuzzles);

}  // namespace
}  // namespace levelcheck
