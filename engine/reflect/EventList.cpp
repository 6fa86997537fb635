/*
 * Turns event list entries from level data into bound calls, runs them, and lets them be remapped
 * and digested. The codec hands each array element to readEventCall, which resolves the target
 * object, looks the operation up in the type registry and has readArgument convert the argument to
 * the kind that operation declares. Names are thus resolved while reading, and invoke needs no
 * lookup by path or name. Between reading and running a target may go away, so it is held as a Ref
 * and tested at each call.
 */
#include "engine/reflect/EventList.h"

#include "engine/core/Log.h"

namespace hush::reflect {

void EventList::invoke() const {
  // Copy: an action may change this very list.
  const auto list = calls;
  for (const auto& c : list) {
    // The target is fetched just before its own call, so the effect of earlier entries on it is
    // seen. A missing one skips this entry only; the rest of the list still runs.
    Object* target = c.target.get();
    if (!target || !c.operation) {
      log::warning("Event list: the target of " + c.label + " no longer exists.");
      continue;
    }
    c.operation->invoke(*target, c.argument);
  }
}

// Destroyed components are passed over and do not count towards index; derived types do count.
Component* findComponentOfType(const SceneObject& object, const TypeInfo& type, std::size_t index) {
  TypeRegistry& reg = TypeRegistry::global();
  for (const auto& c : object.components()) {
    if (c->destroyed()) continue;
    const TypeInfo* ct = reg.typeOf(*c);
    // The && order matters: index drops only on a match. For index 1 over Door, Lamp, Door, the
    // first Door compares 1 with 0 and leaves 0, Lamp leaves it alone, and the second Door is
    // returned.
    if (ct && ct->derivesFrom(type) && index-- == 0) return c.get();
  }
  return nullptr;
}

namespace {

// "Door" or "Door[2]": the type name and which of its components.
std::pair<std::string, std::size_t> splitSelector(const std::string& selector) {
  const auto open = selector.find('[');
  if (open == std::string::npos) return {selector, 0};
  const auto close = selector.find(']', open);
  const std::string digits = selector.substr(open + 1, close == std::string::npos ? 0 : close - open - 1);
  // For "Door[2]" the brackets are at 4 and 6 and digits is "2". The closing bracket must be the
  // last character, which also refuses a missing one, and four digits at most keep stoul within
  // range.
  if (close != selector.size() - 1 || digits.empty() || digits.size() > 4 ||
      digits.find_first_not_of("0123456789") != std::string::npos)
    throw LoadError("'" + selector + "' must read \"Type\" or \"Type[n]\"");
  return {selector.substr(0, open), std::stoul(digits)};
}

const TypeInfo& argumentType(std::type_index argType) {
  const TypeInfo* t = TypeRegistry::global().find(argType);
  if (!t) throw LoadError("the operation's argument is of a component type that is not registered");
  return *t;
}

Value readComponentArgument(const Json& j, ReadContext& ctx, std::type_index argType) {
  // Null is a valid argument and gives an empty reference; a plain string means the first matching
  // component on that object.
  if (j.is_null()) return Ref<Component>();
  std::string path;
  std::size_t index = 0;
  if (j.is_string()) {
    path = j.get<std::string>();
  } else if (j.is_object() && j.contains("object") && j["object"].is_string()) {
    // Refusing unknown keys keeps a misspelt "component" from quietly choosing component 0.
    for (auto it = j.begin(); it != j.end(); ++it)
      if (it.key() != "object" && it.key() != "component")
        throw LoadError("unknown key '" + it.key() + "' in a component argument (it has \"object\" and \"component\")");
    path = j["object"].get<std::string>();
    if (j.contains("component")) {
      const Json& n = j["component"];
      // Negative and fractional numbers are refused here, so the conversion to size_t cannot wrap.
      if (!n.is_number_unsigned())
        throw LoadError("\"component\" expects a whole number from 0, got " + describeJson(n));
      index = n.get<std::size_t>();
    }
  } else {
    throw LoadError("expected an object path or {\"object\", \"component\"} as the argument, got " + describeJson(j));
  }
  const TypeInfo& type = argumentType(argType);
  SceneObject& o = ctx.resolveObject(path);
  Component* c = findComponentOfType(o, type, index);
  if (!c)
    throw LoadError("object '" + o.path() + "' has no " +
                    (index ? "component " + type.name + "[" + std::to_string(index) + "]" : type.name + " component") +
                    " for the argument");
  // The Ref is to the base class, so the lookup by argType above is what ensures the component has
  // the type the operation takes.
  return Ref<Component>(c);
}

}  // namespace

// A case that breaks out of the switch has the wrong JSON type and reaches the shared throw at the
// end. Null is accepted for objects, components and assets, as an empty value, but not for the
// other kinds.
Value readArgument(ArgKind kind, const Json& j, ReadContext& ctx, std::type_index argType) {
  switch (kind) {
    case ArgKind::None:
      return std::monostate{};
    case ArgKind::Bool:
      if (!j.is_boolean()) break;
      return j.get<bool>();
    case ArgKind::Int: {
      // A number written as 2.0 is refused for an int, while a float argument accepts a plain 2.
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
    case ArgKind::Component:
      return readComponentArgument(j, ctx, argType);
    case ArgKind::Asset:
      if (j.is_null()) return std::shared_ptr<void>();
      if (!j.is_string()) break;
      return ctx.loadAsset(argType, j.get<std::string>());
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
  // The last dot splits the call: "Door[1].SetLocked" gives the selector "Door[1]" and the
  // operation "SetLocked". A dot at either end would leave one half empty and is refused.
  const auto dot = call.rfind('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == call.size())
    throw LoadError("\"call\" must read \"Type.Operation\", got \"" + call + "\"");
  const auto [typeName, index] = splitSelector(call.substr(0, dot));
  const std::string opName = call.substr(dot + 1);
  TypeRegistry& reg = TypeRegistry::global();
  const TypeInfo* type = reg.find(typeName);
  if (!type) throw LoadError("unknown type '" + typeName + "' in \"" + call + "\"");
  const OperationInfo* op = type->findOperation(opName);
  if (!op) throw LoadError("type '" + typeName + "' has no operation '" + opName + "'");

  EventCall out;
  // The operation is kept as a bare pointer, so what findOperation returned must outlive the list.
  out.operation = op;
  out.label = object.path() + ": " + call;
  // The scene object type has no component to search for, so the target is the object itself. An
  // explicit [0] passes, as it equals no index.
  if (type == &reg.objectType()) {
    if (index) throw LoadError("a scene object has no components to pick from in \"" + call + "\"");
    out.target = Ref<Object>(static_cast<Object*>(&object));
  } else {
    Component* found = findComponentOfType(object, *type, index);
    if (!found)
      throw LoadError("object '" + object.path() + "' has no " +
                      (index ? "component " + call.substr(0, dot) : typeName + " component"));
    out.target = Ref<Object>(static_cast<Object*>(found));
  }
  // The presence of "arg" must agree with the operation. A written null counts as present, so it
  // can pass an empty reference.
  if (op->arg == ArgKind::None) {
    if (j.contains("arg")) throw LoadError("operation '" + call + "' takes no argument");
  } else {
    if (!j.contains("arg")) throw LoadError("operation '" + call + "' needs an argument (" + toString(op->arg) + ")");
    out.argument = readArgument(op->arg, j["arg"], ctx, op->argType);
  }
  return out;
}

void Codec<EventList>::read(EventList& v, const Json& j, ReadContext& ctx) {
  if (!j.is_array()) throw LoadError("expected a list of event calls, got " + describeJson(j));
  // Entries gather in a local list, so v keeps its old calls if one of them throws.
  EventList out;
  for (std::size_t i = 0; i < j.size(); ++i) {
    try {
      out.add(readEventCall(j[i], ctx));
    } catch (const LoadError& e) {
      // Adds the entry's position, so a failure in the third call is reported under "[2]".
      throw e.within("[" + std::to_string(i) + "]");
    }
  }
  v = std::move(out);
}

namespace {
template <class T>
void remapRef(Ref<T>& r, const RemapMap& m) {
  // Empty references stay empty, and those to objects outside the map keep their target, so a copy
  // can still act on something it was not copied with.
  if (T* p = r.get()) {
    auto it = m.find(static_cast<const Object*>(p));
    // A counterpart of the wrong class casts to null rather than being taken as a T.
    if (it != m.end()) r = Ref<T>(dynamic_cast<T*>(it->second));
  }
}
}  // namespace

void Codec<EventList>::remap(EventList& v, const RemapMap& m) {
  for (auto& c : v.calls) {
    remapRef(c.target, m);
    // A copied subtree's calls take the copies as their arguments too.
    if (auto* o = std::get_if<Ref<SceneObject>>(&c.argument)) remapRef(*o, m);
    if (auto* k = std::get_if<Ref<Component>>(&c.argument)) remapRef(*k, m);
  }
}

// Having no argument is written as an empty text, so every call adds a token for its argument. The
// bool and int branches are separate because the writer marks them differently: true and 1 do not
// hash alike.
void digestValue(const Value& v, DigestWriter& w) {
  std::visit(
      [&w](const auto& a) {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, std::monostate>)
          w.text("");
        else if constexpr (std::is_same_v<A, bool>)
          w.boolean(a);
        else if constexpr (std::is_same_v<A, int>)
          w.integer(a);
        else if constexpr (std::is_same_v<A, float>)
          w.number(a);
        else if constexpr (std::is_same_v<A, std::string>)
          w.text(a);
        else if constexpr (std::is_same_v<A, std::shared_ptr<void>>)
          w.asset(a.get());
        else
          w.reference(a.get());
      },
      v);
}

// Target, operation name and argument are written in list order, so reordering calls changes the
// digest. The label serves messages only and is left out.
void Codec<EventList>::digest(const EventList& v, DigestWriter& w) {
  w.open('[');
  for (const auto& c : v.calls) {
    w.reference(c.target.get());
    w.text(c.operation ? c.operation->name : "");
    digestValue(c.argument, w);
  }
  w.close(']');
}

}  // namespace hush::reflect
