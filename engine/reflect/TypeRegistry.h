#pragma once
// The registry of component types: each type's name as level data spells it,
// its designer-set fields, the run-time states world digests must see, and
// its bindable operations. Level loading, event lists, button bindings,
// cut-scene signals and world digests all go through it.
//
//   HUSH_REGISTER_TYPES(registerDoorTypes) {
//     registry.component<Door, Interactable>("Door")
//         .field("locked", &Door::locked)
//         .state("isOpen", &Door::isOpen)
//         .op("SetLocked", &Door::SetLocked);
//   }

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/reflect/Codec.h"
#include "engine/reflect/FieldWalk.h"
#include "engine/reflect/Value.h"

namespace hush::reflect {

struct OperationInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  // The component or asset class a Component or Asset argument must be.
  std::type_index argType = std::type_index(typeid(void));
  // target is the component (or, for the SceneObject type, the object).
  std::function<void(Object& target, const Value& arg)> invoke;
};

class TypeRegistry;

struct TypeInfo {
  std::string name;
  std::type_index type = std::type_index(typeid(void));
  std::optional<std::type_index> baseType;
  std::function<std::unique_ptr<Component>()> create;  // empty for abstract types
  std::vector<FieldInfo> fields;
  // Run-time state that level data never sets but a world digest must see
  // (a door's open flag, the inventory's list); only `name` and `digest` are
  // filled.
  std::vector<FieldInfo> states;
  std::vector<OperationInfo> operations;
  // Components that must sit on the same object; the level loader adds any
  // that the level leaves out.
  std::vector<std::type_index> required;
  // Its fields decide where its object sits (a UI rectangle's anchors): the
  // object's local position is derived from them, laid out when shown.
  bool placesItsObject = false;
  TypeRegistry* registry = nullptr;

  const TypeInfo* base() const;
  const FieldInfo* findField(std::string_view name) const;
  const OperationInfo* findOperation(std::string_view name) const;
  bool derivesFrom(const TypeInfo& other) const;
  // Own fields after the base's.
  std::vector<const FieldInfo*> allFields() const;
  // Own states after the base's.
  std::vector<const FieldInfo*> allStates() const;
  // Own requirements and the bases'.
  std::vector<std::type_index> allRequired() const;
};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};
template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {
  using Target = T;
};

// The component class behind C* or Ref<C>, void when A is neither.
template <class A>
auto componentTargetOf() {
  using D = std::remove_cvref_t<A>;
  if constexpr (std::is_pointer_v<D> && std::is_base_of_v<Component, std::remove_pointer_t<D>>)
    return std::type_identity<std::remove_pointer_t<D>>{};
  else if constexpr (IsRef<D>::value) {
    if constexpr (std::is_base_of_v<Component, typename IsRef<D>::Target>)
      return std::type_identity<typename IsRef<D>::Target>{};
    else
      return std::type_identity<void>{};
  } else
    return std::type_identity<void>{};
}
template <class A>
using ComponentTarget = typename decltype(componentTargetOf<A>())::type;

template <class A>
auto assetTargetOf() {
  using D = std::remove_cvref_t<A>;
  if constexpr (IsSharedPtr<D>::value) {
    if constexpr (IsAsset<typename IsSharedPtr<D>::Target>::value)
      return std::type_identity<typename IsSharedPtr<D>::Target>{};
    else
      return std::type_identity<void>{};
  } else
    return std::type_identity<void>{};
}
template <class A>
using AssetTarget = typename decltype(assetTargetOf<A>())::type;

template <class A>
constexpr ArgKind argKindOf() {
  using D = std::remove_cvref_t<A>;
  if constexpr (std::is_same_v<D, bool>) return ArgKind::Bool;
  else if constexpr (std::is_same_v<D, int>) return ArgKind::Int;
  else if constexpr (std::is_same_v<D, float>) return ArgKind::Float;
  else if constexpr (std::is_same_v<D, std::string>) return ArgKind::String;
  else if constexpr (std::is_same_v<D, SceneObject*> || std::is_same_v<D, Ref<SceneObject>>) return ArgKind::Object;
  else if constexpr (!std::is_void_v<ComponentTarget<A>>) return ArgKind::Component;
  else if constexpr (!std::is_void_v<AssetTarget<A>>) return ArgKind::Asset;
  else static_assert(sizeof(A) == 0, "unsupported operation argument type");
}

// The class a Component or Asset argument must be; void for the others.
template <class A>
std::type_index argTypeOf() {
  if constexpr (!std::is_void_v<ComponentTarget<A>>)
    return std::type_index(typeid(ComponentTarget<A>));
  else if constexpr (!std::is_void_v<AssetTarget<A>>)
    return std::type_index(typeid(AssetTarget<A>));
  else
    return std::type_index(typeid(void));
}

template <class A>
std::remove_cvref_t<A> argFromValue(const Value& v) {
  using D = std::remove_cvref_t<A>;
  if constexpr (std::is_same_v<D, bool>) {
    return std::holds_alternative<bool>(v) ? std::get<bool>(v) : false;
  } else if constexpr (std::is_same_v<D, int>) {
    if (auto* f = std::get_if<float>(&v)) return static_cast<int>(*f);
    return std::holds_alternative<int>(v) ? std::get<int>(v) : 0;
  } else if constexpr (std::is_same_v<D, float>) {
    if (auto* i = std::get_if<int>(&v)) return static_cast<float>(*i);
    return std::holds_alternative<float>(v) ? std::get<float>(v) : 0.0f;
  } else if constexpr (std::is_same_v<D, std::string>) {
    return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : std::string();
  } else if constexpr (std::is_same_v<D, SceneObject*>) {
    return std::holds_alternative<Ref<SceneObject>>(v) ? std::get<Ref<SceneObject>>(v).get() : nullptr;
  } else if constexpr (std::is_same_v<D, Ref<SceneObject>>) {
    return std::holds_alternative<Ref<SceneObject>>(v) ? std::get<Ref<SceneObject>>(v) : Ref<SceneObject>();
  } else if constexpr (!std::is_void_v<ComponentTarget<A>>) {
    using C = ComponentTarget<A>;
    C* c = std::holds_alternative<Ref<Component>>(v) ? dynamic_cast<C*>(std::get<Ref<Component>>(v).get()) : nullptr;
    if constexpr (std::is_pointer_v<D>)
      return c;
    else
      return Ref<C>(c);
  } else {
    using T = AssetTarget<A>;
    return std::holds_alternative<std::shared_ptr<void>>(v)
               ? std::static_pointer_cast<T>(std::get<std::shared_ptr<void>>(v))
               : std::shared_ptr<T>();
  }
}

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class M, class Owner>
  TypeBuilder& field(std::string name, M Owner::*member) {
    static_assert(std::is_base_of_v<Owner, T>, "field of another type");
    info_.fields.push_back(makeField<Owner, M>(std::move(name), member, true));
    return *this;
  }
  template <class M, class Owner>
  TypeBuilder& field(std::string name, M Owner::*member, float min, float max) {
    field(std::move(name), member);
    FieldInfo& f = info_.fields.back();
    f.hasRange = true;
    f.min = min;
    f.max = max;
    f.read = [read = std::move(f.read), min, max](void* self, const Json& j, ReadContext& ctx) {
      checkRange(j, min, max);
      read(self, j, ctx);
    };
    return *this;
  }

  // Run-time state for world digests, through the member's codec ...
  template <class M, class Owner>
  TypeBuilder& state(std::string name, M Owner::*member) {
    static_assert(std::is_base_of_v<Owner, T>, "state of another type");
    FieldInfo f = makeField<Owner, M>(std::move(name), member, true);
    f.read = nullptr;  // never from level data, never copied into a clone
    f.copy = nullptr;
    f.remap = nullptr;
    info_.states.push_back(std::move(f));
    return *this;
  }
  // ... or written by fn(const T&, DigestWriter&).
  template <class F>
  TypeBuilder& stateDigest(std::string name, F fn) {
    FieldInfo f;
    f.name = std::move(name);
    f.kind = "state";
    f.digest = [fn](const void* self, DigestWriter& w) {
      fn(static_cast<const T&>(*static_cast<const Component*>(self)), w);
    };
    info_.states.push_back(std::move(f));
    return *this;
  }

  // A member function with no argument or one supported argument.
  template <class R, class Owner>
  TypeBuilder& op(std::string name, R (Owner::*fn)()) {
    return add(std::move(name), ArgKind::None,
               [fn](Object& o, const Value&) { (self(o).*fn)(); });
  }
  template <class R, class Owner, class A>
  TypeBuilder& op(std::string name, R (Owner::*fn)(A)) {
    return add(
        std::move(name), argKindOf<A>(), [fn](Object& o, const Value& v) { (self(o).*fn)(argFromValue<A>(v)); },
        argTypeOf<A>());
  }
  // Any callable taking (T&) ...
  template <class F>
  TypeBuilder& call(std::string name, F fn) {
    return add(std::move(name), ArgKind::None, [fn](Object& o, const Value&) { fn(self(o)); });
  }
  // ... or (T&, A).
  template <class A, class F>
  TypeBuilder& call(std::string name, F fn) {
    return add(
        std::move(name), argKindOf<A>(), [fn](Object& o, const Value& v) { fn(self(o), argFromValue<A>(v)); },
        argTypeOf<A>());
  }
  // The component lays its object out from its own fields.
  TypeBuilder& placesItsObject() {
    info_.placesItsObject = true;
    return *this;
  }
  // The level loader adds an R to every object that has a T but no R.
  template <class R>
  TypeBuilder& requireComponent() {
    static_assert(std::is_base_of_v<Component, R>);
    info_.required.push_back(std::type_index(typeid(R)));
    return *this;
  }

 private:
  static T& self(Object& o) {
    if constexpr (std::is_base_of_v<Component, T>)
      return static_cast<T&>(static_cast<Component&>(o));
    else
      return static_cast<T&>(o);
  }
  TypeBuilder& add(std::string name, ArgKind kind, std::function<void(Object&, const Value&)> fn,
                   std::type_index argType = std::type_index(typeid(void))) {
    info_.operations.push_back({std::move(name), kind, argType, std::move(fn)});
    return *this;
  }
  TypeInfo& info_;
};

class TypeRegistry {
 public:
  using Registration = void (*)(TypeRegistry&);

  // The program's registry; runs every pending registration on first use.
  static TypeRegistry& global();
  // Queued by HUSH_REGISTER_TYPES at static initialisation.
  static bool addRegistration(Registration fn);

  template <class T, class Base = Component>
  TypeBuilder<T> component(std::string name) {
    static_assert(std::is_base_of_v<Component, T>);
    static_assert(std::is_base_of_v<Base, T>);
    TypeInfo& info = declare(std::type_index(typeid(T)), std::move(name));
    if constexpr (!std::is_same_v<Base, Component>) info.baseType = std::type_index(typeid(Base));
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
      info.create = [] { return std::make_unique<T>(); };
    return TypeBuilder<T>(info);
  }

  // Operations on scene objects themselves (type name "SceneObject").
  TypeBuilder<SceneObject> sceneObject() { return TypeBuilder<SceneObject>(*objectType_); }
  const TypeInfo& objectType() const { return *objectType_; }

  const TypeInfo* find(std::string_view name) const;
  const TypeInfo* find(std::type_index type) const;
  const TypeInfo* typeOf(const Component& c) const { return find(std::type_index(typeid(c))); }
  std::vector<const TypeInfo*> all() const;

  // A fresh component of the same type with the designer-set fields and the
  // enabled flag copied; null for unregistered types.
  std::unique_ptr<Component> clone(const Component& c) const;
  void remap(Component& c, const RemapMap& map) const;

 private:
  TypeRegistry();
  TypeInfo& declare(std::type_index type, std::string name);
  void runPending();

  std::deque<TypeInfo> types_;
  std::unordered_map<std::string, TypeInfo*> byName_;
  std::unordered_map<std::type_index, TypeInfo*> byType_;
  TypeInfo* objectType_ = nullptr;
};

}  // namespace hush::reflect

#define HUSH_REGISTER_TYPES(fn)                                                           \
  static void fn(::hush::reflect::TypeRegistry& registry);                                \
  [[maybe_unused]] static const bool hushRegistered_##fn =                                \
      ::hush::reflect::TypeRegistry::addRegistration(&fn);                                \
  static void fn([[maybe_unused]] ::hush::reflect::TypeRegistry& registry)
