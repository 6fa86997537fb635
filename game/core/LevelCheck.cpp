/*
 * Holds the table of references that components need, the rule that reads it, and the queries that
 * the other rule groups share. A rule receives the world and a fault list, gathers components,
 * asks the type registry what they are and adds a fault where the level data falls short. The
 * central query flattens event lists, from component fields and cut-scene signals alike, into call
 * sites; handedOver and switchedByLevel then filter those by operation and argument. Nothing is
 * cached between queries, so each reads the level as it stands. The pointers they return belong to
 * the world and last no longer than its components do.
 */
#include "game/core/LevelCheck.h"

#include "engine/media/CutsceneDirector.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/FieldWalk.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/core/GameManager.h"
#include "game/ui/TaskSystem.h"

using namespace hush;

namespace levelcheck {

// Each reference below is used by its component without a test, or with a
// test that only skips the step (a log line at most): left empty, the level
// loads and plays, and the piece silently does not work.
const std::vector<RequiredField>& requiredFields() {
  // Built once, on the first call, and shared by later callers. A row's type and field must be
  // spelled as they are registered: checkRequiredFields passes over a name it cannot find without
  // any message, so a misspelled row checks nothing. The optional fourth value ties a row to a
  // task key and the fifth exempts a derived type; to give the fifth alone, the fourth must be
  // nullptr.
  static const std::vector<RequiredField> table = {
      {"GameManager", "player", "no player to start, continue or restart with"},
      {"GameManager", "enemy", "no enemy to place and switch off"},
      {"GameManager", "enemySpawnPosition", "the enemy is never put back on a continue or a restart"},
      {"GameManager", "hearttext", "the lives are shown nowhere"},
      {"GameManager", "Btns", "the in-game controls are never shown"},
      {"GameManager", "hand", "the player's hand is never shown or hidden"},
      {"GameManager", "MenuCamera", "after a restart the menu has no camera to show it"},
      {"GameManager", "musicSource", "no background music plays"},
      {"UIController", "interactionPanel", "no interaction button for the objects"},
      {"UIController", "interactionItemTitle", "no title box for the objects"},
      {"UIController", "exitBtn", "a hidden player has no button to leave the hiding place"},
      {"UIController", "Startdirector", "the start button plays no cut-scene, so play never begins"},
      {"UIController", "Finaldirector", "the win plays no final cut-scene"},
      {"DialogSystem", "dialogText", "subtitles are shown nowhere"},
      {"DialogSystem", "dialogAudioSoruce", "no typing sound under the subtitles"},
      {"TaskSystem", "taskText", "tasks are shown nowhere"},
      {"InventorySystem", "pickupSfx", "pick-ups make no sound"},
      {"SoundManager", "audioMixer", "the volume controls reach no mixer"},
      {"SoundManager", "musicAudioSourceA", "music has no source to play on"},
      {"SoundManager", "sfxAudioSource", "sound effects have no source to copy"},
      {"BlackScreen", "canvasGroup", "the fades cover nothing, so every move behind black shows"},
      {"RewardedAds", "watchAds", "no button offers the advert"},
      {"VideoControl", "videoPlayer", "the intro video is never taken off the screen"},
      {"HelpPoint", "UI", "the help point has no label to show"},
      {"PlayerMovementController", "flashlight", "the flashlight cannot flicker"},
      {"PlayerMovementController", "runButton", "no run button to sprint and count down on"},
      {"Agent", "eyePosition", "the enemy sees nothing (a warning every frame)"},
      {"Agent", "StartPoint", "the enemy's first patrol step and the hiding tutorial have nowhere to go"},
      {"Agent", "DiePoint", "ResetPos has no pose to put the enemy in"},
      {"Agent", "heartBeatAudioSource", "no heartbeat while the enemy is on the player"},
      {"HidePlace", "hidePlace", "nowhere to put the hiding player"},
      {"HidePlace", "HelpPointObj", "the hiding task's help marker is never taken away", "Hide"},
      {"GunObj", "PlayerGun", "taking the gun puts no gun in the player's hand"},
      {"GunObj", "FireBtn", "taking the gun shows no fire button"},
      {"Gun", "bulletTemplate", "the gun has no bullet to fire"},
      {"Gun", "firePoint", "the gun has no point to fire from"},
      {"Gun", "GunReloadPosition", "the gun has no pose to reload in"},
      {"Door", "doorPivot", "the door never swings"},
      // The held gun is handed over with its pick-up, never carried.
      {"InventoryItem", "Data", "a pick-up without item data has no key to be carried by", nullptr, "Gun"},
      {"LabBox", "FinalProduct", "the finished potion is never shown"},
      {"LabBox", "inputPotions", "a lab box without ingredients succeeds at the first touch"},
      {"Caset", "envSound", "no ambient sound to stop and restore"},
      {"Caset", "professorSound", "the cassette plays no message and ends at once"},
      {"Caset", "director", "the cassette task plays no cut-scene"},
      {"KidKeySystem", "content", "the key grid has no tiles"},
      {"KidKeySystem", "kidPanel", "the powered key grid opens no panel"},
      {"LockSystem", "sprites", "the code lock's wheels have no faces"},
      {"LockSystem", "onCorrectPassword", "the right code opens nothing"},
      {"KidKeySystem", "solvedEvent", "solving the key grid does nothing"},
      {"InteractableObject", "intract", "using the object does nothing"},
      {"ObjectCollisionHandler", "onCollide", "walking into it does nothing"},
  };
  return table;
}

// An unregistered component gives "?" for its type. An empty field leaves out the dot as well, so
// a fault about the whole component reads "Door" and one about a field "Door.doorPivot".
std::string label(const Component& c, const std::string& field) {
  const reflect::TypeInfo* t = reflect::TypeRegistry::global().typeOf(c);
  return (t ? t->name : std::string("?")) + (field.empty() ? "" : "." + field);
}

std::vector<Component*> allComponents(const World& world) {
  std::vector<Component*> out;
  // Components already marked destroyed but still held by their object are left out, so that no
  // rule reports on them. The raw pointers stay owned by the objects.
  world.forEachObject([&](SceneObject& o) {
    for (const auto& c : o.components())
      if (!c->destroyed()) out.push_back(c.get());
  });
  return out;
}

bool isGameLevel(const World& world) { return world.findComponent<GameManager>(true) != nullptr; }

namespace {

// Turns a walk over a component's fields into call sites: the walker calls eventList for an event
// list it meets, and where() gives the path of the field it is at. The stored call pointers point
// into the component's own lists, so changing such a list makes them dangle.
class CallCollector : public reflect::FieldWalker {
 public:
  CallCollector(const Component& owner, std::vector<CallSite>& out) : owner_(owner), out_(out) {}
  void eventList(const reflect::EventList& list) override {
    for (const auto& c : list.calls) out_.push_back({&owner_, where(), &c});
  }

 private:
  const Component& owner_;
  std::vector<CallSite>& out_;
};

}  // namespace

std::vector<CallSite> eventCalls(const World& world) {
  std::vector<CallSite> out;
  reflect::TypeRegistry& reg = reflect::TypeRegistry::global();
  for (const Component* c : allComponents(world)) {
    const reflect::TypeInfo* t = reg.typeOf(*c);
    // A component without a registered type has no field list to walk. It is skipped whole, so the
    // timeline step below does not see it either.
    if (!t) continue;
    CallCollector collect(*c, out);
    reflect::walkComponent(*c, *t, collect);
    // Signal keys are read straight from the timeline. They share the field name "timeline", so a
    // fault built from such a site names the director but not the track or key.
    if (const auto* director = dynamic_cast<const media::CutsceneDirector*>(c))
      for (const auto& track : director->timeline.tracks)
        if (track.kind == media::TrackKind::Signal)
          for (const auto& key : track.keys)
            for (const auto& call : key.events.calls) out.push_back({c, "timeline", &call});
  }
  return out;
}

// Operations are compared by address, which makes the type part of the match: an operation of the
// same name on another type is a different one. The test of call.operation keeps a call bound to
// nothing from matching a lookup that yields null.
bool calls(const reflect::EventCall& call, const char* type, const char* op) {
  const reflect::TypeInfo* t = reflect::TypeRegistry::global().find(type);
  return t && call.operation && t->findOperation(op) == call.operation;
}

std::string textArgument(const reflect::EventCall& call) {
  // get_if gives null when the argument holds another type, where std::get would throw. Callers
  // cannot tell a missing text from an empty one.
  const auto* s = std::get_if<std::string>(&call.argument);
  return s ? *s : std::string();
}

// The collider test looks at the pick-up's own object. One that has a collider there stays out of
// the set even if AddItem hands it over, since the view ray may find it, and so it is still held
// to the rules for things picked up by hand.
std::set<const Component*> handedOver(const World& world) {
  std::set<const Component*> out;
  for (const CallSite& s : eventCalls(world))
    if (calls(*s.call, "InventorySystem", "AddItem"))
      if (const auto* c = std::get_if<Ref<Component>>(&s.call->argument);
          c && c->get() && !c->get()->object().getComponent<Collider>())
        out.insert(c->get());
  return out;
}

bool switchedByLevel(const World& world, const SceneObject& o, bool on) {
  // Both the direction and the target must match: with on = false, SetActive(false) on this very
  // object counts, while SetActive(true) or a call on its parent does not. The get_if test must
  // come before std::get, which throws on an argument that is not a bool.
  for (const CallSite& s : eventCalls(world))
    if (calls(*s.call, "SceneObject", "SetActive") && s.call->target.get() == &o &&
        std::get_if<bool>(&s.call->argument) && std::get<bool>(s.call->argument) == on)
      return true;
  // The second way to switch an object is an Active track aimed at it; one key with the wanted
  // state is enough. Whether the cut-scene is ever played is not judged.
  for (const auto* director : world.findComponents<media::CutsceneDirector>(true))
    for (const auto& track : director->timeline.tracks)
      if (track.kind == media::TrackKind::Active && track.target.get() == &o)
        for (const auto& key : track.keys)
          if (key.active == on) return true;
  return false;
}

namespace {

// Without a TaskSystem the answer is false, so rows tied to a task do not apply in such a level.
bool hasTask(const World& world, const char* key) {
  if (const TaskSystem* ts = world.findComponent<TaskSystem>(true))
    for (const Task& t : ts->tasks)
      if (t.Key == key) return true;
  return false;
}

void checkRequiredFields(World& world, app::LevelFaults& faults) {
  reflect::TypeRegistry& reg = reflect::TypeRegistry::global();
  for (const Component* c : allComponents(world)) {
    const reflect::TypeInfo* t = reg.typeOf(*c);
    if (!t) continue;
    for (const RequiredField& r : requiredFields()) {
      const reflect::TypeInfo* owner = reg.find(r.type);
      // A row also covers types derived from the one it names, so one row for a base serves its
      // whole family. With a task key it applies only if that task exists: HidePlace.HelpPointObj
      // is demanded only when a task is keyed "Hide".
      if (!owner || !t->derivesFrom(*owner) || (r.task && !hasTask(world, r.task))) continue;
      // The exemption reaches derived types too: the InventoryItem.Data row skips Gun and whatever
      // derives from it.
      if (const reflect::TypeInfo* skip = r.except ? reg.find(r.except) : nullptr; skip && t->derivesFrom(*skip))
        continue;
      // The field is looked up on the component's own type, not on the row's, and the label names
      // that type as well. A fault found through a base row therefore shows the concrete type.
      const reflect::FieldInfo* f = t->findField(r.field);
      if (f && !reflect::fieldIsSet(*f, *c))
        faults.add(c->object(), label(*c, r.field), std::string("not set: ") + r.why);
    }
  }
}

// The constant exists for its initializer, which registers the rule during static initialization,
// before main uses it. The attribute silences the warning about a value that is not read.
[[maybe_unused]] const bool kRequired = app::LevelCheck::addRule("required references", checkRequiredFields);

}  // namespace

}  // namespace levelcheck
