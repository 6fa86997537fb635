// Keys: the dialog lines, tasks and items that code and level data ask for by
// name. A key that matches nothing is ignored where it is asked for, so a
// missing or doubled key makes a piece of the story silently do nothing.
#include <algorithm>
#include <map>
#include <set>

#include "engine/media/CutsceneDirector.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/core/LevelCheck.h"
#include "game/enemy/Gun.h"
#include "game/ui/DialogSystem.h"
#include "game/ui/TaskSystem.h"
#include "game/world/InventoryItem.h"
#include "game/world/LabBox.h"

using namespace hush;

namespace levelcheck {
namespace {

// A key the code asks for, and the component type whose code asks: the key
// must exist wherever a component of that type is in the level.
struct FixedKey {
  // Compared letter by letter with the level's keys, so odd spellings such as "FindKay" or "Exir"
  // must be kept the same in both places.
  const char* key;
  // A registered type name; a component of a derived type counts as an asker too.
  const char* askedBy;
};

// A row matters only while its asker is present: in a level without a Chest, a missing "FindKay"
// is no fault.
const FixedKey kDialogKeys[] = {
    {"Start", "UIController"},  {"lockedDoor", "Door"},      {"FindKay", "Chest"}, {"findpotion", "GunObj"},
    {"killprofesor", "GunObj"}, {"Lab", "LabBox"},           {"LabEnd", "LabBox"}, {"findDart", "Potion"},
    {"Hide", "Caset"},          {"Battery", "KidKeySystem"},
};
// Completed by the code, or tested by it ("door").
const FixedKey kTaskKeys[] = {
    {"Player", "UIController"}, {"Hide", "Agent"}, {"Exir", "LabBox"}, {"Caset", "Caset"}, {"door", "Door"},
};
// Matched against the Data of the pick-ups in the level, since items have no list of their own.
const FixedKey kItemKeys[] = {{"mainkey", "Chest"}, {"Battery", "KidKeySystem"}, {"finalpotion", "GunObj"}};

// Returns the first match in tree order, or null if the type is not registered or not in the
// level. checkFixed uses the result both as proof that the key is asked for and as a place to put
// the fault.
const Component* firstOfType(const World& world, const char* type) {
  const reflect::TypeInfo* t = reflect::TypeRegistry::global().find(type);
  if (!t) return nullptr;
  for (const Component* c : allComponents(world))
    if (const reflect::TypeInfo* ct = reflect::TypeRegistry::global().typeOf(*c); ct && ct->derivesFrom(*t)) return c;
  return nullptr;
}

bool levelHas(const World& world, const char* type) { return firstOfType(world, type) != nullptr; }

// The pick-ups a player can carry; the held gun is given, never picked up.
std::vector<const InventoryItem*> pickUps(const World& world) {
  std::vector<const InventoryItem*> out;
  for (const InventoryItem* i : world.findComponents<InventoryItem>(true))
    if (!dynamic_cast<const Gun*>(i)) out.push_back(i);
  return out;
}

// Pick-ups without Data add nothing. Those that the level hands over are included, because the
// player can come to hold their key all the same.
std::set<std::string> carriedKeys(const World& world) {
  std::set<std::string> keys;
  for (const InventoryItem* i : pickUps(world))
    if (i->Data) keys.insert(i->Data->Key);
  return keys;
}

// Faults of one list of keyed entries: empty and doubled keys. Returns the keys.
template <class Entry>
std::set<std::string> checkKeyList(const Component& owner, const std::string& field, const std::vector<Entry>& list,
                                   const char* what, app::LevelFaults& faults) {
  // Maps a key to the index of its first entry, which the message about a later double points back
  // to.
  std::map<std::string, std::size_t> first;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string at = label(owner, field + "[" + std::to_string(i) + "].Key");
    const std::string& key = list[i].Key;
    // An empty key is reported and then left out of the result, so it cannot satisfy a later
    // search for an empty name, nor count as a double of another empty one.
    if (key.empty()) {
      faults.add(owner.object(), at, std::string("empty: nothing can ask for this ") + what);
      continue;
    }
    // emplace leaves an existing entry alone, so the first index survives. For the keys A, B, A
    // the third entry is not fresh and the fault on [2] says that A is also [0].
    auto [it, fresh] = first.emplace(key, i);
    if (!fresh)
      faults.add(owner.object(), at,
                 "\"" + key + "\" is also " + field + "[" + std::to_string(it->second) + "]: only the first is used");
  }
  std::set<std::string> keys;
  for (const auto& [k, i] : first) keys.insert(k);
  return keys;
}

// The fixed keys missing from owner's field; with no owner (items, which no
// one list holds), the fault is the asking component's.
void checkFixed(const World& world, const Component* owner, const std::string& field, const std::set<std::string>& keys,
                const FixedKey* fixed, std::size_t count, const char* what, app::LevelFaults& faults) {
  // The count is passed along because a pointer to the table no longer knows its size; callers
  // must hand in std::size of the same table.
  for (std::size_t i = 0; i < count; ++i) {
    const Component* asker = firstOfType(world, fixed[i].askedBy);
    // The asker is looked up first since it also serves as the fault's place when there is no
    // owner. Past this line it is not null, which the else branch below depends on.
    if (keys.count(fixed[i].key) || !asker) continue;
    const std::string message =
        std::string("no ") + what + " \"" + fixed[i].key + "\", which " + fixed[i].askedBy + " asks for";
    if (owner)
      faults.add(owner->object(), label(*owner, field), message);
    else
      faults.add(asker->object(), label(*asker, ""), message);
  }
}

void checkDialogs(World& world, app::LevelFaults& faults) {
  const DialogSystem* dialogs = world.findComponent<DialogSystem>(true);
  // Stays empty without a DialogSystem. The two searches below still run then, and report each
  // line that an event call or a cut-scene asks for.
  std::set<std::string> keys;
  if (dialogs) {
    keys = checkKeyList(*dialogs, "dialogs", dialogs->dialogs, "line", faults);
    // An entry with an empty key is skipped because checkKeyList has already reported it, and the
    // message here needs the key to name the line.
    for (std::size_t i = 0; i < dialogs->dialogs.size(); ++i)
      if (!dialogs->dialogs[i].Sound && !dialogs->dialogs[i].Key.empty())
        faults.add(dialogs->object(), label(*dialogs, "dialogs[" + std::to_string(i) + "].Sound"),
                   "not set: the line \"" + dialogs->dialogs[i].Key + "\" is not voiced");
  }
  // The fixed lines belong to the story, so they are demanded only of a game level. The searches
  // below apply to any level.
  if (dialogs && isGameLevel(world))
    checkFixed(world, dialogs, "dialogs", keys, kDialogKeys, std::size(kDialogKeys), "line", faults);
  for (const CallSite& s : eventCalls(world)) {
    // A PlayDialog call without a text gives an empty key, which is not in the set, so it is
    // reported as well.
    const std::string key = textArgument(*s.call);
    if (calls(*s.call, "DialogSystem", "PlayDialog") && !keys.count(key))
      faults.add(s.owner->object(), label(*s.owner, s.field),
                 "plays the line \"" + key + "\", which the DialogSystem does not have");
  }
  for (const auto* director : world.findComponents<media::CutsceneDirector>(true))
    for (const auto& track : director->timeline.tracks)
      if (track.kind == media::TrackKind::Dialog)
        for (const auto& key : track.keys)
          if (!keys.count(key.name))
            faults.add(director->object(), label(*director, "timeline"),
                       "plays the line \"" + key.name + "\", which the DialogSystem does not have");
}

// Keys that something completes: the code's, and those of CompleteTask calls.
std::set<std::string> completedKeys(const World& world) {
  std::set<std::string> out;
  // A code-completed key counts only if the component that completes it is in the level. "door" is
  // held back because the code merely tests it, so a CompleteTask call must complete it. The
  // std::string is needed for the comparison: two plain char pointers would be compared by
  // address.
  for (const FixedKey& k : kTaskKeys)
    if (std::string(k.key) != "door" && levelHas(world, k.askedBy)) out.insert(k.key);
  for (const CallSite& s : eventCalls(world))
    if (calls(*s.call, "TaskSystem", "CompleteTask")) out.insert(textArgument(*s.call));
  return out;
}

void checkTaskOrder(const World& world, const TaskSystem& ts, app::LevelFaults& faults) {
  const auto& tasks = ts.tasks;
  if (tasks.size() < 2)
    faults.add(ts.object(), label(ts, "tasks"),
               std::to_string(tasks.size()) + " task(s): a restart goes back to the second task");
  // The negative test comes before the cast, which would turn -1 into a huge number. The last
  // valid index is size - 1, so index 2 of 2 tasks is outside. The else branch may index the list
  // only because this test has failed.
  if (ts.currentTaskIndex < 0 || static_cast<std::size_t>(ts.currentTaskIndex) >= tasks.size()) {
    faults.add(ts.object(), label(ts, "currentTaskIndex"),
               std::to_string(ts.currentTaskIndex) + " lies outside the " + std::to_string(tasks.size()) +
                   " tasks: no task is shown");
  } else if (levelHas(world, "UIController") && tasks[ts.currentTaskIndex].Key != "Player") {
    faults.add(
        ts.object(), label(ts, "tasks[" + std::to_string(ts.currentTaskIndex) + "].Key"),
        "the first task is \"" + tasks[ts.currentTaskIndex].Key + "\", but the start of play completes \"Player\"");
  }
  const std::set<std::string> completed = completedKeys(world);
  // Starts at the current task, since earlier ones are already past, and leaves out the last,
  // which has nothing after it. With 4 tasks and index 1, tasks 1 and 2 are checked. Writing i + 1
  // < size keeps an empty list from wrapping around, and max covers a negative index, reported
  // above.
  for (std::size_t i = static_cast<std::size_t>(std::max(ts.currentTaskIndex, 0)); i + 1 < tasks.size(); ++i)
    if (!tasks[i].Key.empty() && !completed.count(tasks[i].Key))
      faults.add(ts.object(), label(ts, "tasks[" + std::to_string(i) + "]"),
                 "nothing completes \"" + tasks[i].Key + "\": the tasks never go past it");
}

void checkTasks(World& world, app::LevelFaults& faults) {
  const TaskSystem* ts = world.findComponent<TaskSystem>(true);
  // As with the dialogs, a level without a TaskSystem leaves this empty, so its CompleteTask calls
  // are reported.
  std::set<std::string> keys;
  if (ts) {
    keys = checkKeyList(*ts, "tasks", ts->tasks, "task", faults);
    checkTaskOrder(world, *ts, faults);
    if (isGameLevel(world)) checkFixed(world, ts, "tasks", keys, kTaskKeys, std::size(kTaskKeys), "task", faults);
  }
  for (const CallSite& s : eventCalls(world)) {
    const std::string key = textArgument(*s.call);
    if (calls(*s.call, "TaskSystem", "CompleteTask") && !keys.count(key))
      faults.add(s.owner->object(), label(*s.owner, s.field),
                 "completes the task \"" + key + "\", which the TaskSystem does not have");
  }
}

void checkItems(World& world, app::LevelFaults& faults) {
  // A pick-up the level hands over itself may share its key (a developer key's copy).
  const std::set<const Component*> given = handedOver(world);
  // Remembers the first pick-up of a key so that the fault on a later one can give its path.
  std::map<std::string, const InventoryItem*> first;
  for (const InventoryItem* item : pickUps(world)) {
    // Data must be tested before the key is read through it. Handed-over copies are left out
    // entirely, so they neither count as the first carrier nor as a double.
    if (!item->Data || given.count(item)) continue;  // no Data: a required reference, reported with those
    const std::string& key = item->Data->Key;
    if (key.empty()) {
      faults.add(item->object(), label(*item, "Data"), "its item's Key is empty");
      continue;
    }
    auto [it, fresh] = first.emplace(key, item);
    if (!fresh)
      faults.add(item->object(), label(*item, "Data"),
                 "the key \"" + key + "\" is also carried by " + it->second->object().path() +
                     ": only the first one picked up is kept");
  }
  // Unlike the search for doubles, this set includes handed-over items. A key carried only by such
  // a copy therefore satisfies the fixed keys, the recipes and the RemoveItem calls below.
  const std::set<std::string> carried = carriedKeys(world);
  // With no owner the fault lands on the component that asks. The odd wording of the last text
  // fits the message built there: no pick-up carries the key "mainkey", which Chest asks for.
  if (isGameLevel(world))
    checkFixed(world, nullptr, "", carried, kItemKeys, std::size(kItemKeys), "pick-up carries the key", faults);
  for (const LabBox* box : world.findComponents<LabBox>(true))
    for (std::size_t i = 0; i < box->inputPotions.size(); ++i)
      if (const auto& d = box->inputPotions[i]; d && !carried.count(d->Key))
        faults.add(box->object(), label(*box, "inputPotions[" + std::to_string(i) + "]"),
                   "no pick-up carries \"" + d->Key + "\": the recipe can never be made");
  // Removal is matched by key alone; whether the player holds the item at that moment is not
  // judged.
  for (const CallSite& s : eventCalls(world))
    if (calls(*s.call, "InventorySystem", "RemoveItem") && !carried.count(textArgument(*s.call)))
      faults.add(s.owner->object(), label(*s.owner, s.field),
                 "removes the item \"" + textArgument(*s.call) + "\", which no pick-up carries");
}

[[maybe_unused]] const bool kDialogs = app::LevelCheck::addRule("dialog keys", checkDialogs);
[[maybe_unused]] const bool kTasks = app::LevelCheck::addRule("task keys", checkTasks);
// The names given to addRule label the rules, and each function registered here stands alone: none
// relies on another having run before it.
[[maybe_unused]] const bool kItems = app::LevelCheck::addRule("item keys", checkItems);

}  // namespace
}  // namespace levelcheck
