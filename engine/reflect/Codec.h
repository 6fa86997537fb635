/*
 * Maps each supported C++ type to a Codec specialization and wraps member pointers in type-erased
 * FieldInfo entries, so that a field can be read, copied, remapped, digested or walked without
 * knowing its type. makeField binds one member; record() and RecordBuilder collect such entries in
 * RecordInfo, the per-type table that the record codec works from. Lists and records recurse into
 * the codecs of what they hold, and a LoadError gains its location on the way out. A record must
 * be registered before it is used: until then its table is empty, so every key is refused and its
 * digest holds no fields.
 */
#pragma once
// Field codecs: how a designer-set field of each C++ type is read from level
// data, copied into a clone, re-pointed when a subtree is copied, and written
// into a world-state digest (every codec must say how; see Digest.h).
//
//   bool, int, float, double, std::string
//   Vec2, Vec3, Vec4: [x, y(, z(, w))]
//   Quat: Euler degrees [x, y, z] (applied Z, X, Y)
//   Color: [r, g, b(, a)] in 0..1, or "#RRGGBB" / "#RRGGBBAA"
//   Ref<SceneObject>: an object path, or null
//   Ref<C> for a component type C: the path of an object that carries a C
//   std::shared_ptr<A> for an asset type A: a path inside the level folder
//   std::vector<T>: an array
//   records (HUSH_REFLECT_RECORD) and enums (HUSH_REFLECT_ENUM)

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Math.h"
#include "engine/reflect/Digest.h"
#include "engine/reflect/ReadContext.h"

namespace hush::reflect {

using Json = nlohmann::json;
using RemapMap = std::unordered_map<const Object*, Object*>;

// Only declared here, which lets makeField mention the walker without this header including
// FieldWalk.h.
class FieldWalker;
// Hands what a field holds to a walker (FieldWalk.h).
template <class M>
void walkValue(const M& v, FieldWalker& w);

std::string describeJson(const Json& j);

// --- traits filled by the registration macros ------------------------------

template <class T>
struct IsRecord : std::false_type {};

// While defined is false, the enum codec below does not match, so kHasCodec is false and makeField
// rejects a field of that enum at compile time.
template <class E>
struct EnumNames {
  static constexpr bool defined = false;
};

template <class T>
struct IsAsset : std::false_type {};

// A field of a record or component, type-erased. `self` points at the owning
// record, or at the Component base of the owning component.
struct FieldInfo {
  std::string name;
  std::string kind;
  std::function<void(void* self, const Json&, ReadContext&)> read;
  // Both pointers must follow the same convention as self above and belong to the same owner type.
  std::function<void(void* dst, const void* src)> copy;
  // The record codec skips this when it is empty; makeField always fills it.
  std::function<void(void* self, const RemapMap&)> remap;
  std::function<void(const void* self, DigestWriter&)> digest;
  // min and max mean something only when this is set. makeField leaves it false, so a range has to
  // be declared separately.
  bool hasRange = false;
  float min = 0.0f, max = 0.0f;
  std::string group;
  // Visits the field's references, assets, texts and event lists.
  std::function<void(const void* self, FieldWalker&)> walk;
};

// One name and one field table per record type, shared by the whole program. Being function-local
// statics, they are built on first use, so registration code that runs during static
// initialisation finds them ready.
template <class R>
struct RecordInfo {
  static std::string& name() {
    static std::string n;
    return n;
  }
  static std::vector<FieldInfo>& fields() {
    static std::vector<FieldInfo> f;
    return f;
  }
};

// Fallback for types without a codec. Enable exists only so that the specializations below can
// switch themselves on with enable_if. Because the fallback still compiles, kHasCodec can ask
// about any type and get false instead of an error.
template <class T, class Enable = void>
struct Codec {
  static constexpr bool supported = false;
};

template <class T>
inline constexpr bool kHasCodec = Codec<T>::supported;

// --- scalars -----------------------------------------------------------------
// A JSON number whose size is at most limit (a float field refuses 1e39
// rather than reading infinity).
double readNumber(const Json& j, double limit);
// Throws unless a number lies within [min, max]; for fields that declare a range.
void checkRange(const Json& j, float min, float max);

template <>
struct Codec<bool> {
  static constexpr bool supported = true;
  static std::string kind() { return "bool"; }
  static void read(bool& v, const Json& j, ReadContext&) {
    // Numbers do not stand in for booleans: 0 and 1 are refused.
    if (!j.is_boolean()) throw LoadError("expected true or false, got " + describeJson(j));
    v = j.get<bool>();
  }
  static void remap(bool&, const RemapMap&) {}
  static void digest(bool v, DigestWriter& w) { w.boolean(v); }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static constexpr bool supported = true;
  static std::string kind() { return "int"; }
  static void read(T& v, const Json& j, ReadContext&) {
    // This test holds for signed and unsigned JSON integers but not for floating-point ones, so
    // 3.0 is refused even though its value is whole.
    if (!j.is_number_integer()) throw LoadError("expected a whole number, got " + describeJson(j));
    // Compare in the JSON's own type: a value the field cannot hold would wrap.
    const bool fits = j.is_number_unsigned()
                          ? j.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())
                          : std::cmp_greater_equal(j.get<std::int64_t>(), std::numeric_limits<T>::min()) &&
                                std::cmp_less_equal(j.get<std::int64_t>(), std::numeric_limits<T>::max());
    // For a std::uint8_t field, 300 is refused on the unsigned side because it exceeds 255, and -1
    // on the signed side because it is below 0. The conversion that follows therefore cannot
    // change the value.
    if (!fits) throw LoadError("expected a whole number that fits the field, got " + describeJson(j));
    v = j.get<T>();
  }
  static void remap(T&, const RemapMap&) {}
  static void digest(T v, DigestWriter& w) { w.integer(static_cast<long long>(v)); }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static constexpr bool supported = true;
  static std::string kind() { return "float"; }
  static void read(T& v, const Json& j, ReadContext&) {
    // The limit follows the field's own type, so a double field accepts 1e39. The narrowing cast
    // comes after the check and cannot overflow.
    v = static_cast<T>(readNumber(j, std::numeric_limits<T>::max()));
  }
  static void remap(T&, const RemapMap&) {}
  static void digest(T v, DigestWriter& w) { w.number(static_cast<double>(v)); }
};

template <>
struct Codec<std::string> {
  static constexpr bool supported = true;
  static std::string kind() { return "string"; }
  static void read(std::string& v, const Json& j, ReadContext&) {
    if (!j.is_string()) throw LoadError("expected a text, got " + describeJson(j));
    v = j.get<std::string>();
  }
  static void remap(std::string&, const RemapMap&) {}
  static void digest(const std::string& v, DigestWriter& w) { w.text(v); }
};

// The array out must have room for maxCount floats. Only as many as the list holds are written, so
// a caller that accepts shorter lists presets the rest, as the colour codec does with alpha.
void readFloats(const Json& j, float* out, int minCount, int maxCount, const char* what);

template <>
struct Codec<Vec2> {
  static constexpr bool supported = true;
  static std::string kind() { return "vec2"; }
  // Passing &v.x as an array relies on the components being adjacent floats in declaration order;
  // the Vec3 and Vec4 codecs rely on the same layout.
  static void read(Vec2& v, const Json& j, ReadContext&) { readFloats(j, &v.x, 2, 2, "[x, y]"); }
  static void remap(Vec2&, const RemapMap&) {}
  static void digest(const Vec2& v, DigestWriter& w) { w.vector(&v.x, 2); }
};

template <>
struct Codec<Vec3> {
  static constexpr bool supported = true;
  static std::string kind() { return "vec3"; }
  static void read(Vec3& v, const Json& j, ReadContext&) { readFloats(j, &v.x, 3, 3, "[x, y, z]"); }
  static void remap(Vec3&, const RemapMap&) {}
  static void digest(const Vec3& v, DigestWriter& w) { w.vector(&v.x, 3); }
};

template <>
struct Codec<Vec4> {
  static constexpr bool supported = true;
  static std::string kind() { return "vec4"; }
  static void read(Vec4& v, const Json& j, ReadContext&) { readFloats(j, &v.x, 4, 4, "[x, y, z, w]"); }
  static void remap(Vec4&, const RemapMap&) {}
  static void digest(const Vec4& v, DigestWriter& w) { w.vector(&v.x, 4); }
};

template <>
struct Codec<Quat> {
  static constexpr bool supported = true;
  static std::string kind() { return "rotation"; }
  static void read(Quat& v, const Json& j, ReadContext&) {
    // The angles land in a temporary first, so v keeps its old rotation if the list is malformed.
    Vec3 e;
    readFloats(j, &e.x, 3, 3, "Euler angles [x, y, z]");
    v = math::euler(e);
  }
  static void remap(Quat&, const RemapMap&) {}
  static void digest(const Quat& v, DigestWriter& w) { w.rotation(v); }
};

template <>
struct Codec<Color> {
  static constexpr bool supported = true;
  static std::string kind() { return "color"; }
  static void read(Color& v, const Json& j, ReadContext&);
  static void remap(Color&, const RemapMap&) {}
  static void digest(const Color& v, DigestWriter& w) {
    // Copied into an array in a fixed order, so the digest does not depend on how Color lays out
    // its members.
    const float c[4] = {v.r, v.g, v.b, v.a};
    w.vector(c, 4);
  }
};

// --- references --------------------------------------------------------------

template <class T>
struct Codec<Ref<T>, std::enable_if_t<std::is_base_of_v<SceneObject, T> || std::is_base_of_v<Component, T>>> {
  static constexpr bool supported = true;
  static std::string kind() { return std::is_base_of_v<SceneObject, T> ? "object" : "component"; }
  // Handles object and component references alike. Null clears the reference; any other value must
  // be a text, which ctx resolves to an object.
  static void read(Ref<T>& v, const Json& j, ReadContext& ctx) {
    if (j.is_null()) {
      v = nullptr;
      return;
    }
    if (!j.is_string()) throw LoadError("expected an object path or null, got " + describeJson(j));
    SceneObject& o = ctx.resolveObject(j.get<std::string>());
    if constexpr (std::is_base_of_v<SceneObject, T>) {
      v = &o;
    } else {
      // Level data names the object, not the component, so the component is looked up on it by
      // type. An object without one is an error rather than a null reference.
      T* c = o.getComponent<T>();
      if (!c) throw LoadError("object '" + o.path() + "' has no component of the field's type");
      v = c;
    }
  }
  // Run after a subtree has been copied: a reference to something in the map moves to its copy,
  // while one that is null or points outside the map stays as it is.
  static void remap(Ref<T>& v, const RemapMap& m) {
    if (T* p = v.get()) {
      // The map is keyed by the address of the Object base, so the pointer is converted to that
      // base before the lookup.
      auto it = m.find(static_cast<const Object*>(p));
      // The map yields a plain Object, so the cast recovers T; a mapped object of another type
      // would leave the reference null.
      if (it != m.end()) v = dynamic_cast<T*>(it->second);
    }
  }
  static void digest(const Ref<T>& v, DigestWriter& w) { w.reference(v.get()); }
};

template <class A>
struct Codec<std::shared_ptr<A>, std::enable_if_t<IsAsset<A>::value>> {
  static constexpr bool supported = true;
  static std::string kind() { return "asset"; }
  static void read(std::shared_ptr<A>& v, const Json& j, ReadContext& ctx) {
    if (j.is_null()) {
      v = nullptr;
      return;
    }
    if (!j.is_string()) throw LoadError("expected an asset path or null, got " + describeJson(j));
    v = ctx.load<A>(j.get<std::string>());
  }
  // Nothing to re-point: a copied field shares its asset with the source through the shared_ptr.
  static void remap(std::shared_ptr<A>&, const RemapMap&) {}
  static void digest(const std::shared_ptr<A>& v, DigestWriter& w) { w.asset(v.get()); }
};

// --- containers, records, enums ----------------------------------------------

template <class T>
struct Codec<std::vector<T>, std::enable_if_t<kHasCodec<T>>> {
  static constexpr bool supported = true;
  static std::string kind() { return "list of " + Codec<T>::kind(); }
  static void read(std::vector<T>& v, const Json& j, ReadContext& ctx) {
    if (!j.is_array()) throw LoadError("expected a list, got " + describeJson(j));
    // Elements are read into a new list, so the data replaces the old contents instead of adding
    // to them, and a bad element leaves v untouched. T must be default-constructible for this.
    std::vector<T> out(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      try {
        Codec<T>::read(out[i], j[i], ctx);
      } catch (const LoadError& e) {
        // Nested lists build up their location from the inside: the inner read adds "[0]", the
        // outer one puts "[1]" before it, giving "[1][0]: expected ...".
        throw e.within("[" + std::to_string(i) + "]");
      }
    }
    v = std::move(out);
  }
  static void remap(std::vector<T>& v, const RemapMap& m) {
    for (auto& e : v) Codec<T>::remap(e, m);
  }
  static void digest(const std::vector<T>& v, DigestWriter& w) {
    // The brackets mark where each list ends: without them, [[1], [2]] and [[1, 2]] would send the
    // writer the same calls.
    w.open('[');
    for (const auto& e : v) Codec<T>::digest(e, w);
    w.close(']');
  }
};

void readRecord(void* self, const std::vector<FieldInfo>& fields, const std::string& typeName, const Json& j,
                ReadContext& ctx);
// Every field of a record, named, between braces.
void digestRecord(const void* self, const std::vector<FieldInfo>& fields, DigestWriter& w);

template <class R>
struct Codec<R, std::enable_if_t<IsRecord<R>::value>> {
  static constexpr bool supported = true;
  static std::string kind() { return RecordInfo<R>::name(); }
  static void read(R& v, const Json& j, ReadContext& ctx) {
    // Starts from the record's defaults, so a key missing from the data gets its default and not
    // the value v held before. v is replaced only once the whole record has been read.
    R fresh{};
    readRecord(&fresh, RecordInfo<R>::fields(), RecordInfo<R>::name(), j, ctx);
    v = std::move(fresh);
  }
  // Passes the map on to every field, so references inside records, and inside lists of records,
  // are re-pointed as well.
  static void remap(R& v, const RemapMap& m) {
    for (auto& f : RecordInfo<R>::fields())
      if (f.remap) f.remap(&v, m);
  }
  static void digest(const R& v, DigestWriter& w) { digestRecord(&v, RecordInfo<R>::fields(), w); }
};

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E> && EnumNames<E>::defined>> {
  static constexpr bool supported = true;
  static std::string kind() { return "enum"; }
  static void read(E& v, const Json& j, ReadContext&) {
    // Names must match exactly, including case. A number is refused even when it equals an
    // enumerator's value.
    if (j.is_string()) {
      for (const auto& [name, value] : EnumNames<E>::list())
        if (name == j.get<std::string>()) {
          v = value;
          return;
        }
    }
    // Reached when nothing matched; the message lists the accepted names, for example "expected
    // one of Linear, OutQuad, got ...".
    std::string names;
    for (const auto& [name, value] : EnumNames<E>::list()) names += (names.empty() ? "" : ", ") + std::string(name);
    throw LoadError("expected one of " + names + ", got " + describeJson(j));
  }
  static void remap(E&, const RemapMap&) {}
  static void digest(E v, DigestWriter& w) {
    // The first name listed for a value is written, so two names for one value digest alike.
    for (const auto& [name, value] : EnumNames<E>::list())
      if (value == v) return w.text(name);
    // A value without a registered name still enters the digest, as its number.
    w.integer(static_cast<long long>(v));
  }
};

// --- field helpers used by the builders ----------------------------------------

template <class Owner, class M>
FieldInfo makeField(std::string name, M Owner::*member, bool componentOwner) {
  // Stops an unsupported member type here with a readable message instead of a long template error
  // further down.
  static_assert(kHasCodec<M>, "this field type has no codec");
  static_assert(
      requires(const M& m, DigestWriter& w) { Codec<M>::digest(m, w); },
      "this field type's codec has no digest: a world-state digest would miss the field");
  FieldInfo f;
  f.name = std::move(name);
  f.kind = Codec<M>::kind();
  // The void pointer of a component was made from a Component*, so it must be turned back into
  // that before the step down to Owner. Going straight to Owner would give a wrong address
  // wherever the Component base is not at the start. The if constexpr keeps this branch out for
  // plain records, where the cast would not compile.
  auto cast = [componentOwner](void* self) -> Owner* {
    if constexpr (std::is_base_of_v<Component, Owner>) {
      if (componentOwner) return static_cast<Owner*>(static_cast<Component*>(self));
    }
    return static_cast<Owner*>(self);
  };
  auto ccast = [componentOwner](const void* self) -> const Owner* {
    if constexpr (std::is_base_of_v<Component, Owner>) {
      if (componentOwner) return static_cast<const Owner*>(static_cast<const Component*>(self));
    }
    return static_cast<const Owner*>(self);
  };
  // The lambdas capture the member pointer and the cast helpers by value, so the FieldInfo stays
  // usable after makeField returns.
  f.walk = [member, ccast](const void* self, FieldWalker& w) { walkValue(ccast(self)->*member, w); };
  f.read = [member, cast](void* self, const Json& j, ReadContext& ctx) { Codec<M>::read(cast(self)->*member, j, ctx); };
  // Plain assignment: references in the copy still point at the source's objects until remap runs,
  // so copy has to come first.
  f.copy = [member, cast, ccast](void* dst, const void* src) { cast(dst)->*member = ccast(src)->*member; };
  f.remap = [member, cast](void* self, const RemapMap& m) { Codec<M>::remap(cast(self)->*member, m); };
  f.digest = [member, ccast](const void* self, DigestWriter& w) { Codec<M>::digest(ccast(self)->*member, w); };
  return f;
}

// Fills RecordInfo<R> through chained field() calls; the builder holds no data of its own. The
// order of the calls becomes the order of the digest.
template <class R>
class RecordBuilder {
 public:
  explicit RecordBuilder(std::string name) { RecordInfo<R>::name() = std::move(name); }
  template <class M>
  RecordBuilder& field(std::string name, M R::*member) {
    // The false says that self will be a pointer to R itself. Names are not checked for
    // duplicates, and readRecord uses the first match.
    RecordInfo<R>::fields().push_back(makeField<R, M>(std::move(name), member, false));
    return *this;
  }
};

template <class R>
RecordBuilder<R> record(std::string name) {
  // Registering the same record again starts from an empty table; otherwise its fields would be
  // listed, and digested, twice.
  RecordInfo<R>::fields().clear();
  return RecordBuilder<R>(std::move(name));
}

}  // namespace hush::reflect

// Put after a plain record type that level data edits inside lists; register
// its fields with reflect::record<T>("T").field(...) in a HUSH_REGISTER_TYPES block.
#define HUSH_REFLECT_RECORD(Type) \
  template <>                     \
  struct hush::reflect::IsRecord<Type> : std::true_type {};

// Marks a type as an asset that level data names by path.
#define HUSH_REFLECT_ASSET(Type) \
  template <>                    \
  struct hush::reflect::IsAsset<Type> : std::true_type {};

// HUSH_REFLECT_ENUM(Easing, {"Linear", Easing::Linear}, {"OutQuad", Easing::OutQuad})
#define HUSH_REFLECT_ENUM(Type, ...)                                                     \
  template <>                                                                            \
  struct hush::reflect::EnumNames<Type> {                                                \
    static constexpr bool defined = true;                                                \
    static const std::vector<std::pair<const char*, Type>>& list() {                     \
      static const std::vector<std::pair<const char*, Type>> l{__VA_ARGS__};             \
      return l;                                                                          \
    }                                                                                    \
  };
