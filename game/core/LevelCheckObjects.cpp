// The shape of things the code takes for granted: interactables the view ray
// can find and the outline can draw, doors hung shut, the screens' panels and
// buttons by name and their texts right to left, help points' labels in the
// world, clips to play, puzzles that can be solved, and the services a game
// level must hold.
#include <cmath>
#include <set>
#include <sstream>

#include "engine/audio/AudioSource.h"
#include "engine/media/VideoPlayer.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/text/UiText.h"
#include "game/audio/SoundManager.h"
#include "game/core/GameManager.h"
#include "game/core/LevelCheck.h"
#include "game/enemy/Gun.h"
#include "game/puzzles/KidKeySystem.h"
#include "game/puzzles/LockSystem.h"
#include "game/ui/BlackScreen.h"
#include "game/ui/DialogSystem.h"
#include "game/ui/HelpPoint.h"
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
  // One enabled renderer on the object or below it is enough; a disabled one draws nothing and
  // does not count.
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
  // Goes through the object's own colliders until one can be hit, and that one settles the answer.
  // Triggers are passed over unless the physics settings let queries hit them. The layer belongs
  // to the object, so it need not be compared for further colliders.
  for (const Collider* c : o.getComponents<Collider>()) {
    anyCollider = true;
    if (c->isTrigger && !physics.queriesHitTriggers) continue;
    if (o.layer() == physics.ignoreRayLayer)
      return "its object is on the layer the view ray skips: it is never targeted";
    return {};
  }
  // Reached only when no collider could be hit. anyCollider tells the two cases apart: a lone
  // trigger, with queries ignoring triggers, gives the first text, and an object without colliders
  // the second.
  return anyCollider ? "its only colliders are triggers, which the view ray does not hit: it is never targeted"
                     : "no collider on its own object, where the view ray looks for it: it is never targeted";
}

void checkInteractables(World& world, app::LevelFaults& faults) {
  // Collected once before the loop, because handedOver goes through the event calls of the whole
  // level.
  const std::set<const Component*> given = handedOver(world);
  for (const Interactable* i : world.findComponents<Interactable>(true)) {
    // The held gun is handed over, never looked at; so is a pick-up the level gives.
    if (dynamic_cast<const Gun*>(i) || given.count(i)) continue;
    // The mesh and the ray are judged apart, so one object can get both faults. A mesh may sit on
    // a child, but the collider has to be on the object itself.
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
    // The angle between two rotations is twice the arc cosine of their dot product. abs is needed
    // because q and -q are the same rotation, and min because rounding can push the product just
    // above 1, where acos gives NaN. A pivot at (0, 0, 0) has a dot of about 0.707, so acos gives
    // 45 and the result is 90 degrees.
    const float angle =
        glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(pivot->transform().localRotation(), shut)))));
    // One degree of slack lets rounding in the stored rotation pass. The pivot's local rotation is
    // what counts, so turning the door's parent does not matter.
    if (angle > 1.0f)
      faults.add(
          d->object(), label(*d, "doorPivot"),
          "starts " + std::to_string(static_cast<int>(std::lround(angle))) +
              " degrees from the shut rotation (0, -90, 0), but the door starts shut: its first swing opens it there");
  }
  // Starts from the tag rather than the component: a part of the door may carry the tag as long as
  // a Door is found on it or among its parents.
  for (SceneObject* o : world.findAllWithTag("Door"))
    if (!o->getComponentInParent<Door>(true))
      faults.add(*o, "", "tagged \"Door\" but no Door on it or above: the enemy walks into it and nothing opens");
}

// --- the screens ------------------------------------------------------------------

struct PanelChild {
  // Object names, matched exactly with their spaces and capitals; renaming the object in the level
  // without this table brings a fault.
  const char* panel;
  const char* child;
  bool image;  // needs a UiImage beside its Button
};
// Two rows share "Lose Panel", so if that panel is missing it is reported once for each.
const PanelChild kPanels[] = {{"Menu", "Start btn", true},
                              {"Lose Panel", "ResetGame", true},
                              {"Lose Panel", "StartFromSave", true},
                              {"Win Panel", "Return", false}};

// Looks one level down only and takes the first child of that name; null when there is none.
SceneObject* directChild(const SceneObject& o, const std::string& name) {
  for (SceneObject* c : o.children())
    if (c->name() == name) return c;
  return nullptr;
}

// Collects the level's calls afresh each time, so it is better not used inside a loop over many
// objects.
bool anyCall(const World& world, const char* type, const char* op) {
  for (const CallSite& site : eventCalls(world))
    if (calls(*site.call, type, op)) return true;
  return false;
}

// Looks at one list alone, where anyCall searches the level: a button must make the call itself,
// and the same call on another object does not help.
bool callsOn(const reflect::EventList& list, const char* type, const char* op) {
  for (const auto& c : list.calls)
    if (calls(c, type, op)) return true;
  return false;
}

// Shaped Persian text is in logical order: only a right-to-left text shows it the right way round.
void needRightToLeft(const ui::UiText* text, const Component& owner, const char* field, app::LevelFaults& faults) {
  // A null text is accepted and ignored, so callers can pass an unset reference or a failed search
  // without a test of their own.
  if (text && !text->rightToLeft)
    faults.add(owner.object(), label(owner, field),
               text->object().path() + "'s UiText is not rightToLeft: its Persian reads backwards");
}

void checkTexts(World& world, app::LevelFaults& faults) {
  for (const DialogSystem* d : world.findComponents<DialogSystem>(true))
    needRightToLeft(d->dialogText.get(), *d, "dialogText", faults);
  for (const TaskSystem* t : world.findComponents<TaskSystem>(true))
    needRightToLeft(t->taskText.get(), *t, "taskText", faults);
  for (const HelpPoint* h : world.findComponents<HelpPoint>(true))
    if (const SceneObject* label = h->UI.get()) {
      // The local variable named label hides the function of that name, so the fault below has to
      // spell out levelcheck::label.
      const auto* canvas = label->getComponentInParent<ui::Canvas>(true);
      // A label with no Canvas above it and one on a screen-space Canvas are the same fault:
      // neither is placed in the world.
      if (!canvas || !canvas->worldSpace)
        faults.add(h->object(), levelcheck::label(*h, "UI"),
                   "is not on a world-space Canvas: the label does not stand where the help point is");
    }
}

void checkScreens(World& world, app::LevelFaults& faults) {
  for (const UIController* ui : world.findComponents<UIController>(true)) {
    const SceneObject& root = ui->object();
    for (const PanelChild& p : kPanels) {
      // Panels must be direct children of the controller's object. When one is missing, its button
      // is not searched for, which would only add a second fault with the same cause.
      SceneObject* panel = directChild(root, p.panel);
      if (!panel) {
        faults.add(root, label(*ui, ""), std::string("no child named \"") + p.panel + "\", which it shows and hides");
        continue;
      }
      SceneObject* child = directChild(*panel, p.child);
      const auto* button = child ? child->getComponent<ui::Button>() : nullptr;
      // button is null when the child is missing too, so the first half protects the use of child
      // in the second. The branches after this one read button->onClick and must stay behind it.
      // The fault goes to the panel, since there may be no child to put it on.
      if (!button || (p.image && !child->getComponent<ui::UiImage>()))
        faults.add(*panel, "",
                   std::string("no child \"") + p.child + "\" with a Button" + (p.image ? " and a UiImage" : "") +
                       ", which UIController uses");
      else if (std::string(p.child) == "ResetGame" && !callsOn(button->onClick, "GameManager", "LoadInitialGameState"))
        faults.add(*child, "Button.onClick", "does not call GameManager.LoadInitialGameState: restart does nothing");
      else if (std::string(p.child) == "StartFromSave" && !callsOn(button->onClick, "GameManager", "LoadLastState"))
        faults.add(*child, "Button.onClick", "does not call GameManager.LoadLastState: continue does nothing");
    }
    // These references may be unset, which the required references report. What is checked here is
    // that a set one leads to an object with the parts needed: the Button on the object itself,
    // the title's text on it or below.
    if (const SceneObject* o = ui->interactionPanel.get(); o && !o->getComponent<ui::Button>())
      faults.add(root, label(*ui, "interactionPanel"), "has no Button to press");
    if (const SceneObject* o = ui->exitBtn.get(); o && !o->getComponent<ui::Button>())
      faults.add(root, label(*ui, "exitBtn"), "has no Button to press");
    if (const SceneObject* o = ui->interactionItemTitle.get(); o && !o->getComponentInChildren<ui::UiText>(true))
      faults.add(root, label(*ui, "interactionItemTitle"), "has no UiText on it or below for the title");
    // If no text is found, the line above has reported it and needRightToLeft ignores the null.
    if (const SceneObject* o = ui->interactionItemTitle.get())
      needRightToLeft(o->getComponentInChildren<ui::UiText>(true), *ui, "interactionItemTitle", faults);
    // The checks above hold for any level with a UIController. Those below are about how play
    // begins and is won, so they need a game level.
    if (!isGameLevel(world)) continue;
    if (!anyCall(world, "UIController", "GameStart"))
      faults.add(root, label(*ui, "GameStart"),
                 "nothing in the level calls it (the start cut-scene should): play never begins");
    // A missing "Win Panel" was already reported in the loop over kPanels, so only an existing one
    // is asked about.
    if (SceneObject* win = directChild(root, "Win Panel"); win && !switchedByLevel(world, *win, true))
      faults.add(*win, "", "nothing in the level switches it on (the final cut-scene should): the win is never shown");
  }
}

// --- the services --------------------------------------------------------------------

template <class Service>
void needService(const World& world, const GameManager& gm, const char* name, app::LevelFaults& faults) {
  // A missing service has no object of its own, so the fault is put on the game manager's.
  if (!world.findComponent<Service>(true))
    faults.add(gm.object(), "", std::string("no ") + name + " in the level: the code makes an empty one when it asks");
}

void checkServices(World& world, app::LevelFaults& faults) {
  const GameManager* gm = world.findComponent<GameManager>(true);
  if (!gm) return;
  // The type decides what is searched for and the text is only shown, so the two have to be kept
  // in step by hand.
  needService<UIController>(world, *gm, "UIController", faults);
  needService<BlackScreen>(world, *gm, "BlackScreen", faults);
  needService<DialogSystem>(world, *gm, "DialogSystem", faults);
  needService<TaskSystem>(world, *gm, "TaskSystem", faults);
  needService<InventorySystem>(world, *gm, "InventorySystem", faults);
  needService<AudioSystem::SoundManager>(world, *gm, "SoundManager", faults);
  needService<RewardedAds>(world, *gm, "RewardedAds", faults);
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
    // Once true the flag stays true, so one trigger among several solid colliders is enough. Only
    // colliders on the handler's own object count.
    for (const Collider* c : h->object().getComponents<Collider>()) trigger = trigger || c->isTrigger;
    if (!trigger)
      faults.add(h->object(), label(*h, ""), "no trigger collider on its object: nothing ever walks into it");
  }
}

// --- puzzles -----------------------------------------------------------------------------

void checkLock(const LockSystem& lock, app::LevelFaults& faults) {
  // Children are counted from 0, so 1 is the second child. Its children are the wheels, and their
  // number sets the length of the code.
  const SceneObject* wheels = lock.object().child(1);
  if (!wheels) {
    faults.add(lock.object(), label(lock, ""), "no second child to hold the wheels");
    return;
  }
  for (const SceneObject* w : wheels->children())
    if (!w->getComponent<ui::UiImage>() || !w->getComponent<ui::Button>())
      faults.add(*w, "", "a wheel of the code lock needs a UiImage and a Button");
  const std::size_t faces = lock.sprites.size();
  // The cap of 10 also supports the digit test below: with at most 10 faces, a character after '9'
  // such as ':' gives 10 or more and is refused.
  if (faces == 0 || faces > 10) return;  // no faces is a required reference; past 10 a wheel writes two digits
  bool reachable = lock.password.size() == wheels->childCount();
  // A digit must name an existing face. With 3 wheels and 4 faces, "120" passes, "140" fails
  // because 4 is not below 4, and "12" has already failed on its length. Testing ch >= '0' first
  // keeps a negative difference out of the unsigned cast.
  for (char ch : lock.password) reachable = reachable && ch >= '0' && static_cast<std::size_t>(ch - '0') < faces;
  if (!reachable)
    faults.add(lock.object(), label(lock, "password"),
               "\"" + lock.password + "\" cannot be shown by " + std::to_string(wheels->childCount()) + " wheels of " +
                   std::to_string(faces) + " faces: the lock never opens");
}

void checkGrid(const KidKeySystem& grid, app::LevelFaults& faults) {
  // This does not end the check, as the cells and targets can be judged without that child.
  if (!grid.object().child(0))
    faults.add(grid.object(), label(grid, ""), "no first child to show when the battery powers it");
  const SceneObject* content = grid.content.get();
  if (!content) return;  // a required reference
  for (const SceneObject* cell : content->children()) {
    // The image and button belong on the cell's first child, not on the cell. The fault names the
    // cell, because the tile may be missing.
    const SceneObject* tile = cell->child(0);
    if (!tile || !tile->getComponent<ui::UiImage>() || !tile->getComponent<ui::Button>())
      faults.add(*cell, "", "a cell of the key grid needs a first child with a UiImage and a Button");
  }
  // A set, so a repeated index counts once: "3-3-7" is two targets.
  std::set<long> targets;
  std::stringstream pieces(grid.targetIndices);
  for (std::string piece; std::getline(pieces, piece, '-');) {
    char* end = nullptr;
    const long v = std::strtol(piece.c_str(), &end, 10);
    // strtol stops at the first character it cannot use, so a piece counts only if that is its
    // end. An empty piece would pass that test too and become 0, hence the separate check.
    // "2-5x-9" gives 2 and 9; the dropped piece brings no fault of its own.
    if (!piece.empty() && *end == '\0') targets.insert(v);
  }
  // Converted to long so that it is compared with the targets as a signed number.
  const auto cells = static_cast<long>(content->childCount());
  bool solvable = targets.size() <= 4;
  // Indices start at 0: on a grid of 9 cells "0-4-8" passes, while "0-9" fails because 9 is not
  // below 9.
  for (long t : targets) solvable = solvable && t >= 0 && t < cells;
  if (!solvable)
    faults.add(grid.object(), label(grid, "targetIndices"),
               "\"" + grid.targetIndices + "\" is not four or fewer cells of the " + std::to_string(cells) +
                   ": the grid is never solved");
}

// Each puzzle in the level is judged by itself, so several locks or grids get their own faults.
void checkPuzzles(World& world, app::LevelFaults& faults) {
  for (const LockSystem* l : world.findComponents<LockSystem>(true)) checkLock(*l, faults);
  for (const KidKeySystem* k : world.findComponents<KidKeySystem>(true)) checkGrid(*k, faults);
}

[[maybe_unused]] const bool kInteractables = app::LevelCheck::addRule("interactables", checkInteractables);
[[maybe_unused]] const bool kDoors = app::LevelCheck::addRule("doors", checkDoors);
[[maybe_unused]] const bool kScreens = app::LevelCheck::addRule("screens", checkScreens);
[[maybe_unused]] const bool kTexts = app::LevelCheck::addRule("texts", checkTexts);
[[maybe_unused]] const bool kServices = app::LevelCheck::addRule("services", checkServices);
[[maybe_unused]] const bool kClips = app::LevelCheck::addRule("clips and triggers", checkClips);
// As in the other rule groups, these initializers register the functions during static
// initialization; a new check in this group needs such a line of its own, or it is not run.
[[maybe_unused]] const bool kPuzzles = app::LevelCheck::addRule("puzzles", checkPuzzles);

}  // namespace
}  // namespace levelcheck
