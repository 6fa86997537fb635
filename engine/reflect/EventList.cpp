#include "engine/reflect/EventList.h"

#include "engine/core/Log.h"

namespace hush::reflect {

void EventList::invoke() const {
  // Copy: an action may change this very list.
  const auto list = calls;
  for (const auto& c : list) {
    Object* target = c.target.get();
    if (!target || !c.operation) {
      log::warning("Event list: the target of " + c.label + " no longer exists.");
      continue;
    }
    c.operation->invoke(*target, c.argument);
  }
}

Value readArgument(ArgKind kind, const Json& j, ReadContext& ctx) {
  switch (kind) {
    case ArgKind::None: return std::monostate{};
    case ArgKind::Bool:
      if (!j.is_boolean()) break;
      return j.get<bool>();
    case ArgKind::Int: {
      if (!j.is_number_integer()) break;
      int v = 0;
      Codec<int>::read(v, j, ctx);  // refuses what an int cannot hold
      return v;
    }
    case ArgKind::Float: {
      if (!j.is_number()) break;
      float v = 0;
      Codec<float>::read(v, j, ctx);
      return v;
    }
    case ArgKind::String:
      if (!j.is_string()) break;
      return j.get<std::string>();
    case ArgKind::Object:
      if (j.is_null()) return Ref<SceneObject>();
      if (!j.is_string()) break;
      return Ref<SceneObject>(&ctx.resolveObject(j.get<std::string>()));
  }
  throw LoadError(std::string("expected ") + toString(kind) + " as the argument, got " + describeJson(j));
}

EventCall readEventCall(const Json& j, ReadContext& ctx) {
  if (!j.is_object()) throw LoadError("expected {\"target\", \"call\", \"arg\"}, got " + describeJson(j));
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "target" && it.key() != "call" && it.key() != "arg")
      throw LoadError("unknown key '" + it.key() + "' in an event list entry");
  if (!j.contains("target") || !j["target"].is_string()) throw LoadError("an event list entry needs a \"target\" path");
  if (!j.contains("call") || !j["call"].is_string())
    throw LoadError("an event list entry needs a \"call\" such as \"Type.Operation\"");
  SceneObject& object = ctx.resolveObject(j["target"].get<std::string>());
  const std::string call = j["call"].get<std::string>();
  const auto dot = call.rfind('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == call.size())
    throw LoadError("\"call\" must read \"Type.Operation\", got \"" + call + "\"");
  const std::string typeName = call.substr(0, dot);
  const std::string opName = call.substr(dot + 1);
  TypeRegistry& reg = TypeRegistry::global();
  const TypeInfo* type = reg.find(typeName);
  if (!type) throw LoadError("unknown type '" + typeName + "' in \"" + call + "\"");
  const OperationInfo* op = type->findOperation(opName);
  if (!op) throw LoadError("type '" + typeName + "' has no operation '" + opName + "'");

  EventCall out;
  out.operation = op;
  out.label = object.path() + ": " + call;
  if (type == &reg.objectType()) {
    out.target = Ref<Object>(static_cast<Object*>(&object));
  } else {
    Component* found = nullptr;
    for (const auto& c : object.components()) {
      const TypeInfo* ct = reg.typeOf(*c);
      if (ct && ct->derivesFrom(*type)) {
        found = c.get();
        break;
      }
    }
    if (!found) throw LoadError("object '" + object.path() + "' has no " + typeName + " component");
    out.target = Ref<Object>(static_cast<Object*>(found));
  }
  if (op->arg == ArgKind::None) {
    if (j.contains("arg")) throw LoadError("operation '" + call + "' takes no argument");
  } else {
    if (!j.contains("arg")) throw LoadError("operation '" + call + "' needs an argument (" + toString(op->arg) + ")");
    out.argument = readArgument(op->arg, j["arg"], ctx);
  }
  return out;
}

void Codec<EventList>::read(EventList& v, const Json& j, ReadContext& ctx) {
  if (!j.is_array()) throw LoadError("expected a list of event calls, got " + describeJson(j));
  EventList out;
  for (std::size_t i = 0; i < j.size(); ++i) {
    try {
      out.add(readEventCall(j[i], ctx));
    } catch (const LoadError& e) {
      throw e.within("[" + std::to_string(i) + "]");
    }
  }
  v = std::move(out);
}

void Codec<EventList>::remap(EventList& v, const RemapMap& m) {
  for (auto& c : v.calls) {
    if (Object* p = c.target.get()) {
      auto it = m.find(p);
      if (it != m.end()) c.target = Ref<Object>(it->second);
    }
  }
}

}  // namespace hush::reflect
