#pragma once
// A walk over what designer-set fields hold, for tools that judge level data
// (the level checker): every reference (null when it names nothing), every
// asset, text and event list, with where in the component it sits
// ("tasks[2].OnTaskActivate").
//
//   struct Empty : FieldWalker {
//     void reference(const Object* o) override { if (!o) std::cout << where() << "\n"; }
//   } w;
//   walkComponent(door, *registry.typeOf(door), w);

#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/reflect/Codec.h"

namespace hush::reflect {

class EventList;
struct TypeInfo;

class FieldWalker {
 public:
  virtual ~FieldWalker() = default;

  // An object or component reference; null when it names nothing.
  virtual void reference(const Object* /*target*/) {}
  // An asset or a template of copies; null when none is named.
  virtual void asset(const void* /*asset*/) {}
  virtual void text(const std::string& /*value*/) {}
  virtual void eventList(const EventList& /*list*/) {}
  // A list's length, before its elements are walked.
  virtual void list(std::size_t /*size*/) {}

  // The field and the place inside it: "Potions[1]", "tasks[0].Key".
  const std::string& where() const { return where_; }
  // How far below the field's own value the walk is (0: the value itself).
  int depth() const { return depth_; }

  // Kept by the walk as it goes into fields, lists and records.
  class Part {
   public:
    Part(FieldWalker& w, const std::string& part, bool deeper) : w_(w), size_(w.where_.size()), deeper_(deeper) {
      w.where_ += part;
      if (deeper_) ++w.depth_;
    }
    ~Part() {
      w_.where_.resize(size_);
      if (deeper_) --w_.depth_;
    }
    Part(const Part&) = delete;
    Part& operator=(const Part&) = delete;

   private:
    FieldWalker& w_;
    std::size_t size_;
    bool deeper_;
  };

 private:
  std::string where_;
  int depth_ = 0;
};

template <class T>
struct IsVectorForWalk : std::false_type {};
template <class T>
struct IsVectorForWalk<std::vector<T>> : std::true_type {};
template <class T>
struct IsRefForWalk : std::false_type {};
template <class T>
struct IsRefForWalk<Ref<T>> : std::true_type {};
template <class T>
struct IsSharedForWalk : std::false_type {};
template <class T>
struct IsSharedForWalk<std::shared_ptr<T>> : std::true_type {};

template <class M>
void walkValue(const M& v, FieldWalker& w) {
  if constexpr (std::is_arithmetic_v<M> || std::is_enum_v<M>) {
    // numbers, flags and named choices hold nothing to follow
  } else if constexpr (std::is_same_v<M, std::string>) {
    w.text(v);
  } else if constexpr (IsRefForWalk<M>::value) {
    w.reference(static_cast<const Object*>(v.get()));
  } else if constexpr (IsSharedForWalk<M>::value) {
    w.asset(v.get());
  } else if constexpr (std::is_same_v<M, EventList>) {
    w.eventList(v);
  } else if constexpr (IsVectorForWalk<M>::value) {
    w.list(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
      FieldWalker::Part part(w, "[" + std::to_string(i) + "]", true);
      walkValue(v[i], w);
    }
  } else if constexpr (IsRecord<M>::value) {
    for (const FieldInfo& f : RecordInfo<M>::fields()) {
      FieldWalker::Part part(w, "." + f.name, true);
      if (f.walk) f.walk(&v, w);
    }
  } else if constexpr (requires { Codec<M>::walk(v, w); }) {
    Codec<M>::walk(v, w);
  } else if constexpr (std::is_constructible_v<bool, const M&>) {
    // a template of copies, or another value that is set or not
    w.asset(static_cast<bool>(v) ? static_cast<const void*>(&v) : nullptr);
  }
}

// Walks every designer-set field of c (type is c's registered type), each
// with where() starting at the field's name.
void walkComponent(const Component& c, const TypeInfo& type, FieldWalker& w);

// Whether a field names what it must: its references and assets are set, a
// list has elements, and a text or event list is not empty.
bool fieldIsSet(const FieldInfo& field, const Component& c);

}  // namespace hush::reflect
