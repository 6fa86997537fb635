#pragma once
// The game's rules for `hush check` (engine/app/LevelCheck.h): the faults of
// level data that the components put up with without a word. The rules are
// grouped by what they look at, one file each:
//   LevelCheck.cpp         references a component must be given (kRequiredFields)
//   LevelCheckKeys.cpp     dialog, task and item keys: fixed, duplicate, asked for
//   LevelCheckObjects.cpp  interactables, doors, screens, services, clips, puzzles
//   LevelCheckCharacters.cpp  the player and the enemy: their parts, the gun's bullet
//   LevelCheckReach.cpp    what the player must reach, against the navigation mesh
//
// A level without a GameManager (levels/tiny, a test's scene) is no game:
// only the rules of the components it has apply, not the ones about the story
// (fixed keys, the start position, the screens' road).

#include <set>
#include <string>
#include <vector>

#include "engine/app/LevelCheck.h"
#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/reflect/EventList.h"

namespace levelcheck {

// A reference the level must give a component: what is wrong without it.
struct RequiredField {
  const char* type;              // the registered type, or a base of it
  const char* field;             // a registered field of that type
  const char* why;               // what goes wrong when it is left empty
  const char* task = nullptr;    // needed only when the tasks hold this key
  const char* except = nullptr;  // a derived type that does not need it
};
const std::vector<RequiredField>& requiredFields();

// "Door.doorPivot": the component's registered type and a field of it.
std::string label(const hush::Component& c, const std::string& field);
// Every component of the level, inactive ones included, in tree order.
std::vector<hush::Component*> allComponents(const hush::World& world);
bool isGameLevel(const hush::World& world);

// One call of an event list (a field's, a cut-scene signal's) and where it is written.
struct CallSite {
  const hush::Component* owner = nullptr;
  std::string field;  // "onClick", "tasks[2].OnTaskActivate", "timeline"
  const hush::reflect::EventCall* call = nullptr;
};
std::vector<CallSite> eventCalls(const hush::World& world);
// Whether the call runs the operation `op` ("TaskSystem.CompleteTask").
bool calls(const hush::reflect::EventCall& call, const char* type, const char* op);
// The call's text argument; empty when it has none.
std::string textArgument(const hush::reflect::EventCall& call);
// Whether something switches the object on (or off): an event call or a cut-scene key.
bool switchedByLevel(const hush::World& world, const hush::SceneObject& o, bool on);
// Pick-ups that the level only hands over itself (to InventorySystem.AddItem:
// a developer key's copy of an item) and that have no collider for the view
// ray: never meant to be picked up where they stand.
std::set<const hush::Component*> handedOver(const hush::World& world);

}  // namespace levelcheck
