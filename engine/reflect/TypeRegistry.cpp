/*
 * Keeps one table of type descriptions that can be looked up by name or by C++ type, and uses it
 * to copy components and remap their fields. Registration functions queue up during static
 * initialisation and run when the global registry is next asked for. A description names its base
 * only by type, so every inherited lookup walks from the derived type upward through the registry.
 */
#include "engine/reflect/TypeRegistry.h"

#include <algorithm>

#include "engine/core/World.h"

namespace hush::reflect {
namespace {
std::vector<TypeRegistry::Registration>& pending() {
  // A local static is built on first use, so registrations from any source file can queue whatever
  // the static initialisation order.
  static std::vector<TypeRegistry::Registration> p;
  return p;
}
}  // namespace

// Looked up at each call, so a base may be registered after its derived types; an unregistered
// base simply ends the chain.
const TypeInfo* TypeInfo::base() const { return baseType && registry ? registry->find(*baseType) : nullptr; }

const FieldInfo* TypeInfo::findField(std::string_view n) const {
  // Starts at the most derived type, so its field hides a base field of the same name.
  for (const TypeInfo* t = this; t; t = t->base())
    for (const auto& f : t->fields)
      if (f.name == n) return &f;
  return nullptr;
}

const OperationInfo* TypeInfo::findOperation(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base())
    for (const auto& o : t->operations)
      if (o.name == n) return &o;
  return nullptr;
}

bool TypeInfo::derivesFrom(const TypeInfo& other) const {
  // A type counts as deriving from itself.
  for (const TypeInfo* t = this; t; t = t->base())
    if (t == &other) return true;
  return false;
}

namespace {
// The members of a type and its bases, the root base's first.
std::vector<const FieldInfo*> inherited(const TypeInfo* type, std::vector<FieldInfo> TypeInfo::*list) {
  std::vector<const TypeInfo*> chain;
  for (const TypeInfo* t = type; t; t = t->base()) chain.push_back(t);
  std::vector<const FieldInfo*> out;
  // The chain was gathered derived first; walking it backwards puts Interactable's members before
  // Door's.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const auto& f : (*it)->*list) out.push_back(&f);
  return out;
}
}  // namespace

std::vector<const FieldInfo*> TypeInfo::allFields() const { return inherited(this, &TypeInfo::fields); }

std::vector<const FieldInfo*> TypeInfo::allStates() const { return inherited(this, &TypeInfo::states); }

std::vector<std::type_index> TypeInfo::allRequired() const {
  std::vector<std::type_index> out;
  // Own requirements come first here, unlike the fields, and duplicates stay in.
  for (const TypeInfo* t = this; t; t = t->base()) out.insert(out.end(), t->required.begin(), t->required.end());
  return out;
}

bool TypeRegistry::addRegistration(Registration fn) {
  pending().push_back(fn);
  return true;
}

TypeRegistry::TypeRegistry() {
  types_.emplace_back();
  objectType_ = &types_.back();
  objectType_->name = "SceneObject";
  objectType_->type = std::type_index(typeid(SceneObject));
  objectType_->registry = this;
  byName_[objectType_->name] = objectType_;
  byType_[objectType_->type] = objectType_;
}

TypeRegistry& TypeRegistry::global() {
  static TypeRegistry registry;
  // Runs on every call, so registrations queued after the first use are still picked up.
  registry.runPending();
  return registry;
}

namespace {
// Copying objects needs the registry; hook it in before main runs, so even a
// world built in code can copy a template from its first frame.
[[maybe_unused]] const bool kCloneSupport = [] {
  // The lambdas reach the registry only when called, not during static initialisation.
  World::setCloneSupport([](const Component& c) { return TypeRegistry::global().clone(c); },
                         [](Component& c, const RemapMap& m) { TypeRegistry::global().remap(c, m); });
  return true;
}();
}  // namespace

void TypeRegistry::runPending() {
  while (!pending().empty()) {
    // Taking the list out first lets a registration function queue more, or call global(), without
    // disturbing this loop or running twice.
    auto list = std::move(pending());
    pending().clear();
    for (auto fn : list) fn(*this);
  }
}

TypeInfo& TypeRegistry::declare(std::type_index type, std::string name) {
  // Declaring a type again extends its existing entry and ignores the new name.
  if (auto it = byType_.find(type); it != byType_.end()) return *it->second;
  // A deque keeps its elements in place as it grows, so the pointers in both maps stay valid.
  types_.emplace_back();
  TypeInfo& info = types_.back();
  info.name = std::move(name);
  info.type = type;
  info.registry = this;
  byName_[info.name] = &info;
  byType_[type] = &info;
  return info;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
  std::vector<const TypeInfo*> out;
  for (const auto& t : types_) out.push_back(&t);
  return out;
}

std::unique_ptr<Component> TypeRegistry::clone(const Component& c) const {
  // Matches the exact run-time type: an unregistered subclass of a registered type yields null,
  // not a sliced copy.
  const TypeInfo* t = typeOf(c);
  if (!t || !t->create) return nullptr;
  std::unique_ptr<Component> copy = t->create();
  // Run-time states are left out; their copy function is null.
  for (const FieldInfo* f : t->allFields())
    f->copy(static_cast<Component*>(copy.get()), static_cast<const Component*>(&c));
  copy->setEnabled(c.enabled());
  return copy;
}

void TypeRegistry::remap(Component& c, const RemapMap& map) const {
  const TypeInfo* t = typeOf(c);
  if (!t) return;
  for (const FieldInfo* f : t->allFields())
    if (f->remap) f->remap(static_cast<Component*>(&c), map);
}

}  // namespace hush::reflect
