// Places the player and the enemy must get to, against the navigation mesh,
// and help points against the goals of the tasks they guide to.
//
// Reach: something the player uses must have a walkable point of the mesh
// within 1.5 m of it horizontally, on its own floor: from 0.6 m above it (an
// object on the floor, the mesh lying a little over the floor) to 2.2 m below
// it (a shelf: from an eye 1.6 m over the floor, the view ray's 2 m reach
// that far up and 1.5 m out). The same window serves the enemy's start point
// and spawn, where its agent must stand. A storey is higher than the window,
// so the floor above or below never counts. A help point is a label that
// floats over what it marks: its floor may lie up to 3 m below it.
//
// Help points: a label shows itself only within 5 m of the camera, so a
// help point guides to a goal that lies within those 5 m; one farther than
// 5 m from every goal of every task points at nothing the player can see
// from it. A task's goals are the objects whose code completes or tests its
// key (hiding places for "Hide", the cassette player for "Caset", the lab box
// for "Exir", doors for "door") and every interactable or trigger whose
// event list completes it.
#include <cmath>
#include <optional>

#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/NavigationSystem.h"
#include "game/core/GameManager.h"
#include "game/core/LevelCheck.h"
#include "game/enemy/Agent.h"
#include "game/enemy/Gun.h"
#include "game/enemy/HidePlace.h"
#include "game/player/PlayerMovementController.h"
#include "game/ui/HelpPoint.h"
#include "game/ui/TaskSystem.h"
#include "game/world/Caset.h"
#include "game/world/Door.h"
#include "game/world/Interactable.h"
#include "game/world/LabBox.h"
#include "game/world/ObjectCollisionHandler.h"

using namespace hush;

namespace levelcheck {
namespace {

constexpr float kReach = 1.5f;       // metres, horizontally
constexpr float kAbove = 0.6f;       // the mesh may lie this far above the object
constexpr float kBelow = 2.2f;       // and this far below it
constexpr float kLabelBelow = 3.0f;  // below a help point's label
constexpr float kHelpRadius = 5.0f;  // a help point shows within this of the camera

bool reachable(const NavMesh& mesh, const Vec3& p, float below) {
  const Vec3 centre(p.x, p.y + (kAbove - below) / 2, p.z);
  const auto q = mesh.nearestPointInBox(centre, Vec3(kReach, (kAbove + below) / 2, kReach));
  if (!q) return false;
  const float dx = q->x - p.x, dz = q->z - p.z, dy = q->y - p.y;
  return std::sqrt(dx * dx + dz * dz) <= kReach + 1e-3f && dy <= kAbove + 1e-3f && dy >= -below - 1e-3f;
}

const char* const kOffMesh = "no walkable point of the navigation mesh within 1.5 m of it on its floor";

void needReach(const NavMesh& mesh, const SceneObject& o, const Component& owner, const std::string& field,
               const std::string& who, app::LevelFaults& faults, float below = kBelow) {
  if (reachable(mesh, o.transform().position(), below)) return;
  faults.add(owner.object(), label(owner, field), who + kOffMesh);
}

void checkReach(World& world, app::LevelFaults& faults) {
  auto* nav = world.system<NavigationSystem>();
  const NavMesh* mesh = nav ? nav->mesh(world) : nullptr;
  const GameManager* gm = world.findComponent<GameManager>(true);
  const Agent* enemy = world.findComponent<Agent>(true);
  if (!mesh) {
    if (const Component* owner = gm ? static_cast<const Component*>(gm) : enemy)
      faults.add(owner->object(), "",
                 world.findComponent<NavMeshSurface>(true)
                     ? "the navigation mesh could not be baked: the enemy cannot move"
                     : "no NavMeshSurface in the level: no navigation mesh, so the enemy cannot move");
    return;
  }
  const std::set<const Component*> given = handedOver(world);
  for (const Interactable* i : world.findComponents<Interactable>(true))
    if (!dynamic_cast<const Gun*>(i) && !given.count(i)) needReach(*mesh, i->object(), *i, "", "", faults);
  for (const HelpPoint* h : world.findComponents<HelpPoint>(true))
    needReach(*mesh, h->object(), *h, "", "", faults, kLabelBelow);
  if (gm) {
    if (const PlayerMovementController* p = gm->player.get())
      needReach(*mesh, p->object(), *gm, "player", "the start position " + p->object().path() + ": ", faults);
    if (const SceneObject* spawn = gm->enemySpawnPosition.get())
      needReach(*mesh, *spawn, *gm, "enemySpawnPosition", spawn->path() + ": ", faults);
  }
  for (const Agent* a : world.findComponents<Agent>(true))
    if (const SceneObject* start = a->StartPoint.get())
      needReach(*mesh, *start, *a, "StartPoint", start->path() + ": ", faults);
}

// Something the player uses or walks into where it stands; a key binding's,
// a cut-scene's or a screen's place in the scene means nothing.
bool usedInPlace(const SceneObject& o) {
  return o.getComponent<Interactable>() || o.getComponent<ObjectCollisionHandler>();
}

template <class T>
void addAll(const World& world, std::vector<Vec3>& goals) {
  for (const T* t : world.findComponents<T>(true)) goals.push_back(t->object().transform().position());
}

std::vector<Vec3> taskGoals(const World& world, const TaskSystem& ts) {
  std::vector<Vec3> goals;
  for (const Task& t : ts.tasks) {
    if (t.Key == "Hide") addAll<HidePlace>(world, goals);
    if (t.Key == "Caset") addAll<Caset>(world, goals);
    if (t.Key == "Exir") addAll<LabBox>(world, goals);
    if (t.Key == "door") addAll<Door>(world, goals);
  }
  for (const CallSite& s : eventCalls(world))
    if (calls(*s.call, "TaskSystem", "CompleteTask") && usedInPlace(s.owner->object()))
      goals.push_back(s.owner->object().transform().position());
  return goals;
}

void checkHelpPoints(World& world, app::LevelFaults& faults) {
  const TaskSystem* ts = world.findComponent<TaskSystem>(true);
  const auto points = world.findComponents<HelpPoint>(true);
  if (!ts || points.empty()) return;
  const std::vector<Vec3> goals = taskGoals(world, *ts);
  for (const HelpPoint* h : points) {
    const Vec3 p = h->object().transform().position();
    bool near = false;
    for (const Vec3& g : goals) near = near || glm::length(g - p) <= kHelpRadius;
    if (!near)
      faults.add(h->object(), label(*h, ""),
                 "more than 5 m (the distance it shows within) from every goal of the tasks: it guides to nothing");
  }
}

[[maybe_unused]] const bool kReachRule = app::LevelCheck::addRule("reach", checkReach);
[[maybe_unused]] const bool kHelpRule = app::LevelCheck::addRule("help points", checkHelpPoints);

}  // namespace
}  // namespace levelcheck
