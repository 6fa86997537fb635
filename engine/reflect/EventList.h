#pragma once
// A designer-configured list of actions: each an operation of a component
// (or of a scene object) with an optional fixed argument, run in order.
// In level data:
//   [{"target": "/UI/Menu", "call": "UIController.OpenMenuPanel"},
//    {"target": "/Door", "call": "SceneObject.SetActive", "arg": false},
//    {"target": "/Doors", "call": "Door[1].SetLocked", "arg": true},       // the second Door there
//    {"target": "/UI/Slot", "call": "InventoryItemGui.SetItem", "arg": "/Key"},
//    {"target": "/UI/Slot", "call": "InventoryItemGui.SetItem", "arg": {"object": "/Keys", "component": 1}},
//    {"target": "/Chest", "call": "Interactable.SetData", "arg": "items/key.json"}]
// A component argument names the object that carries it (the first one of the
// argument's type, or the n-th with "component"); an asset argument its path.

#include <string>
#include <vector>

#include "engine/reflect/TypeRegistry.h"

namespace hush::reflect {

struct EventCall {
  Ref<Object> target;
  const OperationInfo* operation = nullptr;
  Value argument;
  std::string label;  // "path: Type.Operation", for messages
};

class EventList {
 public:
  void invoke() const;
  bool empty() const { return calls.empty(); }
  void add(EventCall call) { calls.push_back(std::move(call)); }

  std::vector<EventCall> calls;
};

// Reads one {"target", "call", "arg"} entry.
EventCall readEventCall(const Json& j, ReadContext& ctx);
// Reads an argument of the given kind (and, for components and assets, class);
// throws LoadError.
Value readArgument(ArgKind kind, const Json& j, ReadContext& ctx,
                   std::type_index argType = std::type_index(typeid(void)));
// The index-th component of the given registered type (or derived) on the
// object; null when there is none.
Component* findComponentOfType(const SceneObject& object, const TypeInfo& type, std::size_t index = 0);

template <>
struct Codec<EventList> {
  static constexpr bool supported = true;
  static std::string kind() { return "event list"; }
  static void read(EventList& v, const Json& j, ReadContext& ctx);
  static void remap(EventList& v, const RemapMap& m);
  static void digest(const EventList& v, DigestWriter& w);
};
// A fixed argument of a call, for digests.
void digestValue(const Value& v, DigestWriter& w);

}  // namespace hush::reflect
