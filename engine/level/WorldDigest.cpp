/*
 * Flattens a world into a list of records, one per object property or component field, and folds
 * them into a single hash. The collector walks the roots depth first, and a fresh DigestWriter
 * turns each value into a hash and a short text. The records keep the walk's order, which the
 * combined hash depends on, so the same objects in another order give another value. Comparing two
 * digests matches records by object label and field name instead, so it can say what changed.
 */
#include "engine/level/WorldDigest.h"

#include <cstdio>
#include <functional>
#include <ostream>
#include <string_view>
#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/reflect/Digest.h"
#include "engine/reflect/TypeRegistry.h"

namespace hush {

namespace {

constexpr const char* kNone = "(none)";

// The object's path, with "#n" after a name that an earlier sibling also
// bears, so every object has its own label.
std::string label(const std::string& parentLabel, const SceneObject& o, const std::vector<SceneObject*>& siblings) {
  // When siblings share a name the first is numbered too: two objects named Box below /Lab become
  // /Lab/Box#0 and /Lab/Box#1, while a lone one stays /Lab/Box. Adding a second Box therefore also
  // changes the label of the first.
  std::size_t same = 0, before = 0;
  for (const SceneObject* s : siblings) {
    // Read before this object itself is counted, so it is the number of earlier siblings with the
    // name.
    if (s == &o) before = same;
    if (s->name() == o.name()) ++same;
  }
  std::string out = parentLabel + "/" + o.name();
  if (same > 1) out += "#" + std::to_string(before);
  return out;
}

// Climbs from each component's type through its bases, so a type derived from a layout component
// counts as well. An unregistered component has no type to climb from and is passed over.
bool laidOut(const SceneObject& o) {
  const reflect::TypeRegistry& reg = reflect::TypeRegistry::global();
  for (const auto& c : o.components())
    for (const reflect::TypeInfo* t = reg.typeOf(*c); t; t = t->base())
      if (t->placesItsObject) return true;
  return false;
}

class Collector {
 public:
  explicit Collector(std::vector<DigestRecord>& out) : out_(out) {}

  void object(const SceneObject& o, const std::vector<SceneObject*>& siblings, const std::string& parentLabel) {
    const std::string me = label(parentLabel, o, siblings);
    const Transform& t = o.transform();
    add(me, "active", [&](reflect::DigestWriter& w) { w.boolean(o.activeSelf()); });
    add(me, "parent", [&](reflect::DigestWriter& w) { w.reference(o.parent()); });
    add(me, "tag", [&](reflect::DigestWriter& w) { w.text(o.tag()); });
    add(me, "layer", [&](reflect::DigestWriter& w) { w.integer(o.layer()); });
    // A laid-out object's position follows its layout fields, which are in
    // the digest, and is only brought up to date while it is shown.
    if (!laidOut(o)) add(me, "position", [&](reflect::DigestWriter& w) { w.vector(&t.localPosition().x, 3); });
    add(me, "rotation", [&](reflect::DigestWriter& w) { w.rotation(t.localRotation()); });
    add(me, "scale", [&](reflect::DigestWriter& w) { w.vector(&t.localScale().x, 3); });
    components(o, me);
    for (const SceneObject* c : o.children()) object(*c, o.children(), me);
  }

 private:
  void components(const SceneObject& o, const std::string& me) {
    const reflect::TypeRegistry& reg = reflect::TypeRegistry::global();
    std::unordered_map<const reflect::TypeInfo*, int> seen;
    for (const auto& c : o.components()) {
      // Skipped before the index is taken, so a destroyed component does not shift the numbering
      // of those after it.
      if (c->destroyed()) continue;
      const reflect::TypeInfo* type = reg.typeOf(*c);
      if (!type) continue;  // not level data: nothing to compare by name
      // Counts components of the same type on this object. The first has no number and later ones
      // do: "Gun.enabled", then "Gun[1].enabled".
      const int index = seen[type]++;
      const std::string prefix = type->name + (index ? "[" + std::to_string(index) + "]" : "") + ".";
      add(me, prefix + "enabled", [&](reflect::DigestWriter& w) { w.boolean(c->enabled()); });
      std::vector<const reflect::FieldInfo*> parts = type->allFields();
      for (const reflect::FieldInfo* s : type->allStates()) parts.push_back(s);
      for (const reflect::FieldInfo* f : parts)
        add(me, prefix + f->name,
            [&](reflect::DigestWriter& w) { f->digest(static_cast<const Component*>(c.get()), w); });
    }
  }

  void add(const std::string& object, std::string field, const std::function<void(reflect::DigestWriter&)>& write) {
    // A new writer per record keeps a hash free of the values before it, so one changed field does
    // not make its neighbours differ.
    reflect::DigestWriter w;
    write(w);
    out_.push_back({object, std::move(field), w.hash(), w.shown()});
  }

  std::vector<DigestRecord>& out_;
};

// The line break keeps the two parts apart; without it "/A" with "Bx" and "/AB" with "x" would
// give the same key.
std::string key(const DigestRecord& r) { return r.object + '\n' + r.field; }

}  // namespace

std::string DigestDifference::describe() const { return object + " " + field + ": " + before + " -> " + after; }

WorldDigest WorldDigest::take(const World& world) {
  WorldDigest d;
  Collector collect(d.records_);
  for (const SceneObject* root : world.roots()) collect.object(*root, world.roots(), "");
  // Every record's place and value, in scene order.
  d.value_ = reflect::kHashSeed;
  for (const DigestRecord& r : d.records_) {
    // The key is mixed in along with the value's hash, so the same value under another object or
    // field changes the result.
    reflect::mixHash(d.value_, key(r));
    // Feeds in the raw bytes of the number, so the combined value depends on the machine's byte
    // order.
    reflect::mixHash(d.value_, std::string_view(reinterpret_cast<const char*>(&r.hash), sizeof r.hash));
  }
  return d;
}

void WorldDigest::writeText(std::ostream& out) const {
  // Sixteen hexadecimal digits for 64 bits, plus the terminating zero.
  char hash[17];
  for (const DigestRecord& r : records_) {
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(r.hash));
    out << r.object << '\t' << r.field << '\t' << hash << '\t' << r.shown << '\n';
  }
}

std::vector<DigestDifference> WorldDigest::differencesTo(const WorldDigest& later) const {
  std::unordered_map<std::string, const DigestRecord*> after;
  // The map points into later's records, which stay put for the length of this call.
  for (const DigestRecord& r : later.records_) after.emplace(key(r), &r);
  std::vector<DigestDifference> out;
  for (const DigestRecord& r : records_) {
    auto it = after.find(key(r));
    if (it == after.end()) {
      out.push_back({r.object, r.field, r.shown, kNone});
      continue;
    }
    // Hashes decide, not the texts. As shown holds just the start of a value, a long value that
    // differs further on can be listed with the same text on both sides.
    if (it->second->hash != r.hash) out.push_back({r.object, r.field, r.shown, it->second->shown});
    after.erase(it);
  }
  // Matched records were erased above, so what is left exists only in later. Walking later's list
  // rather than the map keeps scene order, which an unordered map would lose.
  for (const DigestRecord& r : later.records_)
    if (after.count(key(r))) out.push_back({r.object, r.field, kNone, r.shown});
  return out;
}

}  // namespace hush
